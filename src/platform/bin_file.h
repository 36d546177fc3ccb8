// BinFile: the untyped byte file of the engine, with Pascal-style pending I/O status.
// Buffered, so that the engine's 4096-byte block loops run at copying speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A named pipe, a device or a socket where a file was expected (the Windows number for a
// file of the wrong type).
inline constexpr int kErrNotRegularFile = 222;

// Opens a native path for `flags` (open(2) flags) without ever blocking: a named pipe
// would hold open() until another program opens its other end. Anything but a regular
// file is refused: a folder with 5, any other special file with kErrNotRegularFile.
struct OpenedFile {
  int fd = -1;  // blocking again and closed on exec; -1 when `error` is set
  int error = 0;
  std::uint64_t size = 0;
};
OpenedFile OpenRegularFile(const std::string& nativePath, int flags);

// Every failing call leaves a status pending (see io_status.h); while one is pending,
// every call does nothing. Paths are program paths ("C:\Music\take7.wav").
class BinFile {
 public:
  BinFile();
  ~BinFile();
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;

  // Binds the file to a path; a bound file can be opened again after closing.
  void Assign(const std::string& path);
  const std::string& Name() const { return name_; }

  void Reset();           // open an existing file read-only, others may read too
  void ResetReadWrite();  // open an existing file for reading and writing
  // Create or truncate, then open for reading and writing. A link at the name is never
  // followed: the open fails instead.
  void Rewrite();
  // Creates the file and opens it for reading and writing; fails with 80 when anything at
  // all stands at the name already (a file, a folder, a link, also one to nothing).
  void CreateNew();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads exactly `count` bytes; fewer leaves 100 pending. Returns the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes exactly `count` bytes; fewer leaves 101 (or the system's disk-full code).
  std::size_t Write(const void* buffer, std::size_t count);
  // Copies `count` bytes from this file's position to `target`'s, inside the kernel where
  // it can; a shorter source leaves 100 pending, like a short read.
  void CopyTo(BinFile& target, std::uint64_t count);
  void Seek(std::uint64_t position);
  // Cuts the file off at the current position.
  void Truncate();
  // Sets aside room for the file to grow to `bytes` without changing its length, so that
  // writing up to there cannot run out of space. False when the file system cannot set
  // room aside (nothing pending then) or when there is not enough (the status is pending).
  bool Reserve(std::uint64_t bytes);
  std::uint64_t Position();
  std::uint64_t Size();

 private:
  bool Usable();
  void Open(int flags);
  bool FlushWrites();
  void DropReadAhead();
  bool CopyInKernel(BinFile& target, std::uint64_t& count);

  std::string name_;
  int fd_ = -1;
  std::uint64_t filePos_ = 0;  // where the descriptor stands
  // One buffer, used either for read-ahead or for pending writes, never both.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t bufStart_ = 0;  // read-ahead: next byte to hand out
  std::size_t bufEnd_ = 0;    // read-ahead: end of valid bytes; writes: bytes waiting
  bool writing_ = false;
  std::size_t readAhead_ = 0;  // how much the next refill asks for
};

}  // namespace platform
