// Reads pactl's listing, one block per stream: "Sink Input #N", then its fields indented.
#include "server_streams.h"

#include <cstdio>
#include <sstream>

namespace testing_support {

// Runs pactl and turns its text listing into one ServerStream per playback stream of a named
// application. LC_ALL=C keeps the field names untranslated, as the parser matches English text.
std::string PactlOutput(const std::string& arguments) {
  FILE* output = ::popen(("LC_ALL=C pactl " + arguments + " 2>/dev/null").c_str(), "r");
  if (!output) return {};
  std::string text;
  char piece[256];
  while (std::fgets(piece, sizeof piece, output)) text += piece;
  ::pclose(output);
  return text;
}

std::vector<ServerStream> PlaybackStreamsOf(const std::string& application) {
  std::vector<ServerStream> streams;
  std::istringstream listing(PactlOutput("list sink-inputs"));
  const std::string nameLine = "application.name = \"" + application + "\"";
  ServerStream stream;
  bool ours = false;
  // Closes the current block. A header line triggers it for the block before, and the call after
  // the loop does so for the last block, which no header follows.
  const auto finish = [&] {
    if (ours) streams.push_back(stream);
    stream = {};
    ours = false;
  };
  for (std::string line; std::getline(listing, line);) {
    if (line.rfind("Sink Input #", 0) == 0) {
      finish();
      // 12 is the length of "Sink Input #", so stoi starts at the number.
      stream.index = std::stoi(line.substr(12));
    } else if (line.find("Corked: ") != std::string::npos) {
      stream.corked = line.find("Corked: yes") != std::string::npos;
    } else if (line.find(nameLine) != std::string::npos) {
      ours = true;
    }
  }
  finish();
  return streams;
}

}  // namespace testing_support
