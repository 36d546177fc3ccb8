// Recognising an earlier output by what it holds: its format, its length and its samples
// compared with the source's.
#include "wavefile/earlier_output.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/bin_file.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/byte_sources.h"
#include "wavefile/complete_check.h"
#include "wavefile/layout_walk.h"
#include "wavefile/mono_format.h"
#include "wavefile/sample_coding.h"

using namespace wavefile;

namespace {

// Compared whole up to this many bytes of samples; beyond, in stretches.
constexpr std::uint64_t kWholeBytes = 64 * 1024;
// Sixteen stretches of 4 KiB add up to the 64 KiB of kWholeBytes, so a long file costs no more
// sample bytes per side than the longest one compared whole, unless a single frame is larger than
// 4 KiB.
constexpr std::uint64_t kStretches = 16;
constexpr std::uint64_t kStretchBytes = 4 * 1024;

// The first "fmt " and the first "data" of an open file, as the reader takes them.
struct Layout {
  FormatChunk format;
  // File offset of the first sample byte; 0 stands for "no data chunk found", as content behind a
  // RIFF header cannot start there.
  std::uint64_t dataAt = 0;
  std::uint64_t dataBytes = 0;
};

// Walks the chunks only up to the first "data", so a "fmt " behind it does not count. A "fmt "
// that is not whole is passed over and a later one may take its place. Nothing comes back when
// either chunk is missing or a read left a status pending.
std::optional<Layout> LayoutOf(platform::BinFile& f) {
  BinFileBytes bytes(f);
  ChunkWalk walk(bytes);
  const std::optional<RiffHeader> riff = walk.ReadRiffHeader();
  if (!riff || !riff->IsWave()) return std::nullopt;
  Layout layout;
  bool format = false;
  while (const std::optional<ChunkPlace> chunk = walk.Next()) {
    if (chunk->id == kIdFmt && !format) {
      layout.format = ReadFormatChunk(bytes, *chunk);
      format = layout.format.whole;
    } else if (chunk->id == kIdData) {
      layout.dataAt = chunk->contentAt;
      // The bytes really there, not the stated length: the source is not tested for completeness,
      // and frames counted from a cut chunk must still lie inside the file.
      layout.dataBytes = chunk->present;
      break;
    }
  }
  if (!format || layout.dataAt == 0 || platform::IoStatusPending()) return std::nullopt;
  return layout;
}

// Compares the fields that fix how samples are laid out and played; the average byte rate and the
// format extension are not looked at.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
         a.nSamplesPerSec == b.nSamplesPerSec && a.nBlockAlign == b.nBlockAlign &&
         a.wBitsPerSample == b.wBitsPerSample;
}

// Reads `count` bytes at `at`; false when they are not all there.
bool ReadAt(platform::BinFile& f, std::uint64_t at, std::vector<unsigned char>& buffer,
            std::size_t count) {
  buffer.resize(count);
  f.Seek(at);
  return f.Read(buffer.data(), count) == count && !platform::IoStatusPending();
}

// The candidate's frames [first, first + count) against the source's.
class Comparison {
 public:
  Comparison(platform::BinFile& source, const Layout& sourceLayout, platform::BinFile& candidate,
             const Layout& candidateLayout, std::uint64_t firstSourceFrame, unsigned channel,
             std::uint32_t sampleBytes)
      : source_(source),
        sourceLayout_(sourceLayout),
        candidate_(candidate),
        candidateLayout_(candidateLayout),
        firstSourceFrame_(firstSourceFrame),
        channel_(channel),
        sampleBytes_(sampleBytes) {}

  // Both ranges must lie inside their "data" chunks, which the frame counts checked in Recognised
  // ensure. A short read counts as a difference.
  bool FramesMatch(std::uint64_t first, std::uint64_t count) {
    const std::uint32_t outFrame = candidateLayout_.format.hdr.nBlockAlign;
    const std::uint32_t inFrame = sourceLayout_.format.hdr.nBlockAlign;
    if (!ReadAt(candidate_, candidateLayout_.dataAt + first * outFrame, out_,
                static_cast<std::size_t>(count * outFrame)))
      return false;
    if (!ReadAt(source_, sourceLayout_.dataAt + (firstSourceFrame_ + first) * inFrame, in_,
                static_cast<std::size_t>(count * inFrame)))
      return false;
    // A part holds whole frames of the source; a channel one sample of each.
    if (channel_ == 0) return out_ == in_;
    // Channels count from 1. For channel 2 of 16-bit stereo the offset is 2 and inFrame 4, so
    // output bytes 2k and 2k+1 are held against source bytes 4k+2 and 4k+3.
    const std::size_t offset = std::size_t{channel_ - 1} * sampleBytes_;
    for (std::size_t k = 0; k < count; ++k)
      if (!std::equal(out_.begin() + static_cast<std::ptrdiff_t>(k * sampleBytes_),
                      out_.begin() + static_cast<std::ptrdiff_t>((k + 1) * sampleBytes_),
                      in_.begin() + static_cast<std::ptrdiff_t>(k * inFrame + offset)))
        return false;
    return true;
  }

 private:
  platform::BinFile& source_;
  const Layout& sourceLayout_;
  platform::BinFile& candidate_;
  const Layout& candidateLayout_;
  const std::uint64_t firstSourceFrame_;
  const unsigned channel_;  // 0: whole frames
  const std::uint32_t sampleBytes_;
  // Both buffers are kept between calls, so that stretches of equal size need no new allocation.
  std::vector<unsigned char> out_;
  std::vector<unsigned char> in_;
};

// Cheap tests of format and length come first; samples are read only when those fit the kind of
// output.
bool Recognised(platform::BinFile& source, platform::BinFile& candidate,
                const DerivedOutput& output) {
  const std::optional<Layout> in = LayoutOf(source);
  const std::optional<Layout> out = LayoutOf(candidate);
  if (!in || !out) return false;
  const WAVEFORMATEX& hdr = in->format.hdr;
  if (hdr.nBlockAlign == 0 || out->format.hdr.nBlockAlign == 0) return false;
  const std::uint64_t sourceFrames = in->dataBytes / hdr.nBlockAlign;
  const std::uint64_t frames = out->dataBytes / out->format.hdr.nBlockAlign;
  // An output without frames would match any source, and one longer than the source would make the
  // subtraction for the second part wrap around.
  if (frames == 0 || frames > sourceFrames) return false;
  std::uint64_t firstSourceFrame = 0;
  std::uint32_t sampleBytes = 0;
  switch (output.kind) {
    case DerivedOutput::Kind::FirstPart:
    case DerivedOutput::Kind::SecondPart:
      // A split leaves frames on both sides of its position.
      if (!SameFormat(out->format.hdr, hdr) || frames == sourceFrames) return false;
      // The second part ends where the source ends: with 1000 source frames and 300 in the part,
      // it starts at source frame 700.
      if (output.kind == DerivedOutput::Kind::SecondPart) firstSourceFrame = sourceFrames - frames;
      break;
    case DerivedOutput::Kind::Channel: {
      const std::optional<SampleCoding> coding = SampleCodingOf(hdr, in->format.extension);
      // The block must be exactly the channels' samples side by side, since the comparison finds a
      // channel by multiplying its index by the sample size.
      if (!coding || output.channel == 0 || output.channel > hdr.nChannels ||
          std::uint32_t{hdr.nChannels} * coding->bytes != hdr.nBlockAlign)
        return false;
      const MonoFormat mono = MonoFormatOf(hdr, in->format.extension, *coding, output.channel);
      if (!SameFormat(out->format.hdr, mono.hdr) || frames != sourceFrames) return false;
      sampleBytes = coding->bytes;
      break;
    }
  }
  Comparison comparison(source, *in, candidate, *out, firstSourceFrame,
                        output.kind == DerivedOutput::Kind::Channel ? output.channel : 0,
                        sampleBytes);
  const std::uint32_t outFrame = out->format.hdr.nBlockAlign;
  // Whole frames only, and at least one: frames of 6 bytes give 682 per stretch (4092 bytes), a
  // frame above 4096 bytes gives 1.
  const std::uint64_t stretch = std::max<std::uint64_t>(1, kStretchBytes / outFrame);
  if (frames * outFrame <= kWholeBytes) {
    for (std::uint64_t first = 0; first < frames; first += stretch)
      if (!comparison.FramesMatch(first, std::min(stretch, frames - first))) return false;
    return true;
  }
  for (std::uint64_t k = 0; k < kStretches; ++k) {
    // Spreads the stretches evenly, the first at frame 0 and the last ending with the last frame.
    // With 100000 frames of 4 bytes a stretch is 1024 frames, so k = 1 starts at 6598 and k = 15
    // at 98976. More than 64 KiB of samples always exceed one stretch, so the subtraction cannot
    // wrap.
    const std::uint64_t first = (frames - stretch) * k / (kStretches - 1);
    if (!comparison.FramesMatch(first, stretch)) return false;
  }
  return true;
}

}  // namespace

bool IsEarlierOutput(const std::string& source, const std::string& candidate,
                     const DerivedOutput& output) {
  if (platform::IoStatusPending()) return false;  // another failure waits to be shown
  // Runs before the candidate is opened here, as the test opens and closes the file itself.
  if (!ReadsAsCompleteWaveFile(candidate)) return false;
  platform::BinFile in;
  platform::BinFile out;
  in.Assign(source);
  in.Reset();
  out.Assign(candidate);
  out.Reset();
  const bool recognised = in.IsOpen() && out.IsOpen() && Recognised(in, out, output);
  // Taken before and after closing, so that a failed open or read ends as "not recognised" and
  // leaves no status for the caller.
  platform::IOResult();
  if (in.IsOpen()) in.Close();
  if (out.IsOpen()) out.Close();
  platform::IOResult();
  return recognised;
}

std::string DerivedOutputText(const DerivedOutput& output) {
  switch (output.kind) {
    case DerivedOutput::Kind::FirstPart:
      return "Teil 1";
    case DerivedOutput::Kind::SecondPart:
      return "Teil 2";
    case DerivedOutput::Kind::Channel:
      break;
  }
  return "Kanal " + std::to_string(output.channel);
}

// Stops at the first name held by something else, so the user sees one message at most. Free names
// pass without a file being opened, and an empty list is true.
bool NoOtherFileInTheWay(const std::string& source, const std::vector<NamedOutput>& outputs) {
  for (const NamedOutput& named : outputs) {
    // Only a plain file can be an earlier output: anything else at the name (a folder, a
    // link, also one that leads nowhere) is not ours to replace or to write through.
    if (!platform::NameTaken(named.name) ||
        (platform::PlainFileAt(named.name) && IsEarlierOutput(source, named.name, named.output)))
      continue;
    platform::Messages().ShowMessage(
        "Die Datei  \"" + named.name + "\"  ist keine frühere Ausgabe (" +
        DerivedOutputText(named.output) + ") von  \"" + source +
        "\", sondern eine eigene Datei mit dem Namen, den die Bearbeitung schreiben würde.\r\r"
        "Sie bleibt, wie sie ist, und  \"" +
        source + "\"  wird nicht bearbeitet. Benennen Sie eine der beiden Dateien um.");
    return false;
  }
  return true;
}
