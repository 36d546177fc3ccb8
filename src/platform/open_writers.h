// Whether a program (this one included) holds a file open for writing: a recorder still
// recording into it, a copy still in progress.
#pragma once

#include <string>

namespace platform {

enum class WriterState { None, Writing, Unknown };

// Asks the kernel without blocking and without disturbing the writer: a read lease cannot
// be set while the file is open for writing anywhere on this machine; where the lease is
// not ours to take (another user's file), the open descriptors of the processes this one
// may look at in /proc tell. Unknown when neither can say (a file system without leases
// and no writer seen). `programPath` is a program path ("C:\Music\take7.wav").
WriterState FileWriterState(const std::string& programPath);

}  // namespace platform
