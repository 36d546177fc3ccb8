// Files that are not regular files, where a test expects a ".wav": a named pipe, a
// socket, a link to a device; and a guard for calls that must not wait on a pipe.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

inline void MakeNamedPipe(const std::string& nativePath) {
  if (::mkfifo(nativePath.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + nativePath);
}

// The socket's file stays when the socket is closed; nobody listens on it then.
inline void MakeSocketFile(const std::string& nativePath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (nativePath.size() >= sizeof address.sun_path) throw std::runtime_error("path too long");
  std::memcpy(address.sun_path, nativePath.c_str(), nativePath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("bind " + nativePath);
}

inline void MakeDeviceLink(const std::string& nativePath) {
  if (::symlink("/dev/null", nativePath.c_str()) != 0)
    throw std::runtime_error("symlink " + nativePath);
}

// Runs `call` on a thread of its own; true when it returned within `limit`. A call that
// hangs in open() on `pipePath` is released by opening the pipe for writing, so that the
// test goes on and reports the hang instead of hanging itself.
inline bool ReturnsWithoutWaitingForAWriter(
    const std::string& pipePath, const std::function<void()>& call,
    std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  const bool prompt = done.wait_for(limit) == std::future_status::ready;
  if (!prompt) {
    // The reader waits in open(), so a writer that does not wait finds it; closed at once,
    // it leaves the reader an empty pipe rather than one that blocks its reads.
    const int writer = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  worker.join();
  return prompt;
}

}  // namespace testing_support
