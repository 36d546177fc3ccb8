// Reading a WAVE header for playback.
#include "sound/wave_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/bin_file.h"
#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "platform/io_status.h"
#include "wavefile/byte_sources.h"
#include "wavefile/little_endian.h"

namespace sound {
namespace {

// A file of millions of tiny chunks must not keep a play call busy.
constexpr int kMaxChunksWalked = 65536;
// Serves both ways a "fmt " chunk can fall short: a declared size below the minimum, and content
// that could not be read whole.
const char* const kFormatIncomplete = "Der Abschnitt \"fmt \" der Datei ist unvollständig.";

// System error texts may end in a line break; it is cut here because the text becomes the tail of
// a one-line message after the path.
std::string WithoutTrailingBreak(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The coding of a "fmt " content, or an error text.
bool ReadCoding(const wavefile::FormatChunk& fmt, WaveLayout& layout, std::string& errorText) {
  // The tag from here, not the header's wFormatTag, picks the coding below, so an extensible file
  // is judged by the subtype it names.
  const wavefile::NamedCoding named = wavefile::NamedCodingOf(fmt.hdr, fmt.extension);
  const std::uint16_t tag = named.tag;
  layout.channels = fmt.hdr.nChannels;
  layout.sampleRate = fmt.hdr.nSamplesPerSec;
  const std::uint16_t blockAlign = fmt.hdr.nBlockAlign;
  const std::uint16_t bits = fmt.hdr.wBitsPerSample;
  if (fmt.hdr.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    if (!named.known) {
      errorText = "Das Format WAVE_FORMAT_EXTENSIBLE hat keine bekannte Unterart.";
      return false;
    }
    // The extension: valid bits (2), then the channel mask.
    layout.channelMask = wavefile::GetU32(fmt.extension.data() + 2);
  }
  // Zero channels are caught before the modulo divides by them. Past this check the frame size and
  // sample rate are not zero, which later divisions rely on. With 2 channels a block of 6 bytes
  // gives 3 per sample; a block of 5 is refused.
  if (layout.channels == 0 || layout.sampleRate == 0 || blockAlign == 0 ||
      blockAlign % layout.channels != 0) {
    errorText = "Das Format der Datei ist ungültig (Kanäle " + std::to_string(layout.channels) +
                ", Abtastrate " + std::to_string(layout.sampleRate) + ", Blockgröße " +
                std::to_string(blockAlign) + ").";
    return false;
  }
  layout.bytesPerSample = blockAlign / layout.channels;
  layout.frameBytes = blockAlign;
  const std::uint32_t container = layout.bytesPerSample;
  // The container is the block's share of each channel. A G.711 code fills it whatever the
  // bits say; bits below an integer container are left-aligned in it, so a 20-bit file
  // plays as 24-bit: every bit of the container is played.
  const bool g711 = tag == wavefile::WAVE_FORMAT_MULAW || tag == wavefile::WAVE_FORMAT_ALAW;
  // The limit of 8 bytes comes first, so an oversized container never reaches the lookup.
  std::optional<SampleCoding> coding =
      container <= 8 ? wavefile::PlainCodingOf(tag, g711 ? std::uint16_t(container * 8) : bits)
                     : std::nullopt;
  // The coding found must fill the container exactly: a 2-byte coding in a 4-byte container would
  // make the decoder step through the samples wrongly.
  const bool known = coding && coding->bytes == container;
  if (known) {
    coding->validBits = std::uint16_t(container * 8);
    layout.coding = *coding;
  }
  if (!known) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Die Kodierung 0x%04X mit %u Bit je Sample kann nicht abgespielt werden.",
                  unsigned(tag), unsigned(bits));
    errorText = text;
    return false;
  }
  return true;
}

}  // namespace

// 100000 frames at 44100 Hz are 2 whole seconds and 11800 frames over, which add 267573 µs. The
// rest stays below the 32-bit sample rate, so its product with a million fits in 64 bits.
std::chrono::microseconds WaveLayout::Duration() const {
  if (sampleRate == 0) return std::chrono::microseconds(0);
  const std::uint64_t frames = FrameCount();
  // Whole seconds and the rest apart, so that no product overflows.
  return std::chrono::microseconds(frames / sampleRate * 1000000 +
                                   frames % sampleRate * 1000000 / sampleRate);
}

// The error text is the only sign of failure: the layout returned with one may be partly filled.
// It is cleared first so that an old text does not count as a failure.
WaveLayout ParseWaveLayout(ByteSource& bytes, std::string& errorText) {
  WaveLayout layout;
  errorText.clear();
  wavefile::ChunkWalk walk(bytes);
  const std::optional<wavefile::RiffHeader> riff = walk.ReadRiffHeader();
  if (!riff || !riff->IsWave()) {
    errorText = "Die Datei ist keine RIFF-WAVE-Datei.";
    return layout;
  }
  bool haveFmt = false;
  bool haveData = false;
  // The two chunks may come in either order. The first of each kind counts, and the walk ends as
  // soon as both are found.
  for (int walked = 0; walked < kMaxChunksWalked && !(haveFmt && haveData); ++walked) {
    const std::optional<wavefile::ChunkPlace> chunk = walk.Next();
    if (!chunk) break;
    if (chunk->id == wavefile::kIdFmt && !haveFmt) {
      if (chunk->declared < wavefile::kMinFormatBytes) {
        errorText = kFormatIncomplete;
        return layout;
      }
      const wavefile::FormatChunk fmt = wavefile::ReadFormatChunk(bytes, *chunk);
      if (!fmt.whole) {
        errorText = kFormatIncomplete;
        return layout;
      }
      if (!ReadCoding(fmt, layout, errorText)) return layout;
      haveFmt = true;
    } else if (chunk->id == wavefile::kIdData && !haveData) {
      layout.dataOffset = chunk->contentAt;
      layout.dataBytes = chunk->present;  // a recording never closed still plays
      haveData = true;
    }
  }
  if (!haveFmt) {
    errorText = "Der Datei fehlt der Abschnitt \"fmt \".";
  } else if (!haveData) {
    errorText = "Der Datei fehlt der Abschnitt \"data\" mit den Samples.";
  } else {
    // Cut to whole frames only now, because "data" may come before "fmt " and the frame size is
    // unknown until both are read. With 4-byte frames, 1003 bytes become 1000.
    layout.dataBytes -= layout.dataBytes % layout.frameBytes;
  }
  return layout;
}

std::unique_ptr<WaveSource> WaveSource::OpenFile(const std::string& programPath,
                                                 std::string& errorText) {
  const std::optional<std::string> native = platform::ToNativePath(programPath);
  if (!native) {
    errorText = programPath + ": " +
                WithoutTrailingBreak(platform::SysErrorMessage(platform::kErrPathNotFound));
    return nullptr;
  }
  // Never blocks on a named pipe: the window's thread waits for this call.
  const platform::OpenedFile opened = platform::OpenRegularFile(*native, O_RDONLY);
  if (opened.fd < 0) {
    errorText = programPath + ": " + WithoutTrailingBreak(platform::SysErrorMessage(opened.error));
    return nullptr;
  }
  // The descriptor is not closed here on either path: the byte source takes it over, and goes with
  // the WaveSource or, when the header is refused, with the failed Open.
  return Open(std::make_unique<wavefile::DescriptorBytes>(opened.fd, opened.size, 0,
                                                          wavefile::DescriptorBytes::Close::AtEnd),
              errorText);
}

std::unique_ptr<WaveSource> WaveSource::FromImage(std::vector<std::uint8_t> image,
                                                  std::string& errorText) {
  return Open(std::make_unique<wavefile::ImageBytes>(std::move(image)), errorText);
}

std::unique_ptr<WaveSource> WaveSource::Open(std::unique_ptr<ByteSource> bytes,
                                             std::string& errorText) {
  const WaveLayout layout = ParseWaveLayout(*bytes, errorText);
  if (!errorText.empty()) return nullptr;
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<WaveSource>(new WaveSource(std::move(bytes), layout));
}

// Frames count from the current start, so calls add up: 50 and then 50 again begins at the
// original frame 100. Data without a whole frame refuses even frame 0.
bool WaveSource::StartAtFrame(std::uint64_t frame, std::string& errorText) {
  const std::uint64_t frames = layout_.FrameCount();
  if (frame >= frames) {
    errorText = "Die Datei hat nur " + std::to_string(frames) + " Frames; Frame " +
                std::to_string(frame) + " gibt es darin nicht.";
    return false;
  }
  // No overflow here: the frame lies below the frame count, so the bytes skipped are fewer than
  // the data holds.
  const std::uint64_t skipped = frame * layout_.frameBytes;
  layout_.dataOffset += skipped;
  layout_.dataBytes -= skipped;
  return true;
}

// The position is in bytes from the start that StartAtFrame last set. Testing it first keeps the
// unsigned subtraction from wrapping. With 1000 data bytes, asking for 256 at 900 requests 100.
// The result is what ReadAt delivered, and WaveStreamDevice advances by that, not by what it asked
// for.
std::size_t WaveSource::ReadData(std::uint64_t dataPosition, void* buffer, std::size_t count) {
  if (dataPosition >= layout_.dataBytes) return 0;
  const std::size_t n = std::min<std::uint64_t>(count, layout_.dataBytes - dataPosition);
  return bytes_->ReadAt(layout_.dataOffset + dataPosition, buffer, n);
}

}  // namespace sound
