// Which files of a run are the outputs of another file of it.
#include "batch/run_outputs.h"

#include <cctype>
#include <map>

namespace batch {

namespace {

// The path up to its extension's ".", as the engine names derived files; only the last
// component's dot counts.
std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool EndsWithWav(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
}

}  // namespace

std::vector<std::string> WritersOf(Command command, const std::vector<std::string>& files) {
  std::vector<std::string> writers(files.size());
  if (command != Command::Split && command != Command::Extract) return writers;
  std::map<std::string, std::string> byBase;  // base of a file -> the file
  for (const std::string& file : files) byBase.emplace(WithoutExtension(file), file);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The engine writes its outputs with ".wav" in lower case.
    if (!EndsWithWav(files[i])) continue;
    const std::string base = WithoutExtension(files[i]);
    if (command == Command::Split) {
      for (const char* suffix : {"_1", "_2"}) {
        const std::size_t n = base.size() - 2;
        if (base.size() > 2 && base.compare(n, 2, suffix) == 0 && byBase.count(base.substr(0, n)))
          writers[i] = byBase[base.substr(0, n)];
      }
    } else {
      // "<base><channel>.wav", the channel without a leading zero.
      for (std::size_t digits = 1; digits <= 5 && digits < base.size(); ++digits) {
        const std::size_t at = base.size() - digits;
        if (!std::isdigit(static_cast<unsigned char>(base[at]))) break;
        if (base[at] == '0') continue;
        const auto writer = byBase.find(base.substr(0, at));
        if (writer != byBase.end() && writer->second != files[i]) {
          writers[i] = writer->second;
          break;
        }
      }
    }
  }
  return writers;
}

}  // namespace batch
