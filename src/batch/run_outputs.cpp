// Which files of a run are the outputs of another file of it.
#include "batch/run_outputs.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "platform/drive_map.h"
#include "wavefile/earlier_output.h"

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

// Only a file that holds what the edit of `writer` writes under its name is its output; a
// take that merely has such a name is a file of the run like any other.
bool WrittenBy(const std::string& writer, const std::string& file, const DerivedOutput& output) {
  const auto programPath = [](const std::string& path) {
    return platform::ToProgramPath(std::filesystem::absolute(path).string());
  };
  const std::optional<std::string> source = programPath(writer);
  const std::optional<std::string> candidate = programPath(file);
  return source && candidate && IsEarlierOutput(*source, *candidate, output);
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
        if (base.size() <= 2 || base.compare(n, 2, suffix) != 0) continue;
        const auto writer = byBase.find(base.substr(0, n));
        const DerivedOutput part{suffix[1] == '1' ? DerivedOutput::Kind::FirstPart
                                                  : DerivedOutput::Kind::SecondPart};
        if (writer != byBase.end() && WrittenBy(writer->second, files[i], part))
          writers[i] = writer->second;
      }
    } else {
      // "<base><channel>.wav", the channel without a leading zero.
      for (std::size_t digits = 1; digits <= 5 && digits < base.size(); ++digits) {
        const std::size_t at = base.size() - digits;
        if (!std::isdigit(static_cast<unsigned char>(base[at]))) break;
        if (base[at] == '0') continue;
        const auto writer = byBase.find(base.substr(0, at));
        const DerivedOutput channel{DerivedOutput::Kind::Channel,
                                    static_cast<unsigned>(std::stoul(base.substr(at)))};
        if (writer != byBase.end() && writer->second != files[i] &&
            WrittenBy(writer->second, files[i], channel)) {
          writers[i] = writer->second;
          break;
        }
      }
    }
  }
  return writers;
}

}  // namespace batch
