// What the test sound server tells through pactl about the streams that play into it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// pactl's output for `arguments` ("info", "list sink-inputs"); empty when no server answers.
std::string PactlOutput(const std::string& arguments);

struct ServerStream {
  int index = -1;  // the server's number of the stream
  bool corked = false;
};
// The playback streams of the application named `application`.
std::vector<ServerStream> PlaybackStreamsOf(const std::string& application);

}  // namespace testing_support
