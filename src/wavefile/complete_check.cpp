// The completeness test of a wave file on disk: header, lengths and the chunk walk.
#include "wavefile/complete_check.h"

#include <cstdint>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

namespace {

bool Complete(platform::BinFile& f) {
  const std::uint64_t size = f.Size();
  unsigned char riff[12];
  if (size < sizeof riff || f.Read(riff, sizeof riff) != sizeof riff) return false;
  if (GetU32(riff) != kIdRiff || GetU32(riff + 8) != kIdWave) return false;
  if (std::uint64_t{GetU32(riff + 4)} + 8 != size) return false;
  bool format = false;
  bool data = false;
  std::uint64_t pos = sizeof riff;
  while (pos + 8 <= size) {
    unsigned char header[8];
    f.Seek(pos);
    if (f.Read(header, sizeof header) != sizeof header) return false;
    const std::uint32_t length = GetU32(header + 4);
    std::uint64_t next = pos + 8 + length;
    if (next > size) return false;
    format = format || (GetU32(header) == kIdFmt && length >= 14);
    data = data || GetU32(header) == kIdData;
    // A pad byte after odd content is 0; a chunk ID never begins with one.
    if ((length & 1) && next < size) {
      unsigned char pad = 1;
      f.Seek(next);
      if (f.Read(&pad, 1) == 1 && pad == 0) ++next;
    }
    pos = next;
  }
  return format && data && !platform::IoStatusPending();
}

}  // namespace

bool ReadsAsCompleteWaveFile(const std::string& path) {
  if (platform::IoStatusPending()) return false;  // another failure waits to be shown
  platform::BinFile f;
  f.Assign(path);
  f.Reset();
  const bool complete = f.IsOpen() && Complete(f);
  platform::IOResult();
  if (f.IsOpen()) f.Close();
  platform::IOResult();
  return complete;
}
