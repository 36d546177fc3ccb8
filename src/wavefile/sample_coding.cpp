// Telling the codings apart, and reading samples of any of them as magnitudes.
#include "wavefile/sample_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "wavefile/little_endian.h"

namespace wavefile {

namespace {

// The sub-format GUIDs that stand for a plain format tag share all but their first two
// bytes, which hold the tag: {tttt0000-0000-0010-8000-00AA00389B71}.
constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// In the extension: valid bits (2 bytes), channel mask (4), then the GUID (16).
constexpr std::size_t kGuidAt = 6;
// Comes to 22 bytes, the least an extension must hold before its GUID may be read.
constexpr std::size_t kExtensionWithGuid = kGuidAt + 16;

// An integer sample's magnitude on the 2^31 scale: the sample in the top bits of an int32,
// negated as unsigned, so that -2^31 has 2^31.
template <std::size_t B, bool Unsigned>
inline std::uint32_t IntMagnitude(const unsigned char* p) {
  if constexpr (Unsigned) {
    // Silence is 128 here, so byte 0 gives 128 << 24, which is 2^31, and byte 255 gives 127 << 24.
    // Only p[0] is read, so this branch fits B = 1 alone.
    const int centred = p[0] - 128;
    return static_cast<std::uint32_t>(centred < 0 ? -centred : centred) << 24;
  } else {
    std::uint32_t top = 0;
    // The lowest byte lands just above the unused low bits. With B = 2 the shifts are 16 and 24,
    // so bytes 00 80 give 0x80000000, whose unsigned negation is again 2^31.
    for (std::size_t b = 0; b < B; ++b) top |= std::uint32_t{p[b]} << (8 * (4 - B + b));
    return static_cast<std::int32_t>(top) < 0 ? 0u - top : top;
  }
}

// Integer magnitudes are whole numbers up to 2^31: above `limit` exactly when above the
// whole number below it, compared in 64 bits so that no limit wraps.
std::int64_t WholeBound(double limit) {
  // No magnitude exceeds 2^32, so larger limits, infinity included, can share this bound; casting
  // them to an integer could overflow.
  if (limit >= 4294967296.0) return std::int64_t{1} << 32;
  return static_cast<std::int64_t>(std::floor(limit));
}

// The result is an index in samples, not frames or bytes; `count` itself means that none is above
// the limit.
template <std::size_t B, bool Unsigned>
std::size_t FirstIntAbove(const unsigned char* p, std::size_t count, double limit) {
  const std::int64_t bound = WholeBound(limit);
  for (std::size_t i = 0; i < count; ++i)
    if (std::int64_t{IntMagnitude<B, Unsigned>(p + i * B)} > bound) return i;
  return count;
}

template <std::size_t B, bool Unsigned>
std::size_t LastIntAbove(const unsigned char* p, std::size_t count, double limit) {
  const std::int64_t bound = WholeBound(limit);
  // The test comes before the decrement, so index 0 is still visited and the unsigned counter ends
  // the loop properly.
  for (std::size_t i = count; i-- > 0;)
    if (std::int64_t{IntMagnitude<B, Unsigned>(p + i * B)} > bound) return i;
  return count;
}

// Floats, and any width the templates above do not cover: through SampleMagnitudes, a
// stretch at a time.
template <bool Forward>
std::size_t AnyAbove(const SampleCoding& coding, const unsigned char* p, std::size_t count,
                     double limit) {
  constexpr std::size_t kStretch = 1024;
  double m[kStretch];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(kStretch, count - done);
    // Backward stretches are taken from the end, with the short one last: 2500 samples are read
    // from 1476, then 452, then 0 (452 samples).
    const std::size_t first = Forward ? done : count - done - n;
    SampleMagnitudes(coding, p + first * coding.bytes, n, m);
    if constexpr (Forward) {
      // Stretches and the samples inside them are walked in the same direction, so the first hit
      // is the answer for the whole run. A NaN sample compares false and is passed over.
      for (std::size_t i = 0; i < n; ++i)
        if (m[i] > limit) return first + i;
    } else {
      for (std::size_t i = n; i-- > 0;)
        if (m[i] > limit) return first + i;
    }
    done += n;
  }
  return count;
}

template <bool Forward>
std::size_t Above(const SampleCoding& coding, const unsigned char* p, std::size_t count,
                  double limit) {
  // Turns the run-time coding into template arguments once, before the loop, so that the width is
  // not looked up again for each sample.
  const auto run = [&]<std::size_t B, bool Unsigned>() {
    return Forward ? FirstIntAbove<B, Unsigned>(p, count, limit)
                   : LastIntAbove<B, Unsigned>(p, count, limit);
  };
  if (coding.kind == SampleKind::UnsignedInt && coding.bytes == 1)
    return run.template operator()<1, true>();
  if (coding.kind == SampleKind::SignedInt) {
    switch (coding.bytes) {
      case 2:
        return run.template operator()<2, false>();
      case 3:
        return run.template operator()<3, false>();
      case 4:
        return run.template operator()<4, false>();
      default:
        break;
    }
  }
  return AnyAbove<Forward>(coding, p, count, limit);
}

std::optional<SampleCoding> CodingOf(const WAVEFORMATEX& hdr,
                                     const std::vector<unsigned char>& extension, bool withG711) {
  // For an extensible format, `known` also vouches that the extension holds at least 22 bytes; the
  // read of the valid bits below relies on it.
  const NamedCoding named = NamedCodingOf(hdr, extension);
  if (!named.known) return std::nullopt;
  // In an extensible format the bits per sample are the container's: whole bytes.
  const bool extensible = hdr.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
  if (extensible && hdr.wBitsPerSample % 8 != 0) return std::nullopt;
  auto coding = PlainCodingOf(named.tag, hdr.wBitsPerSample);
  if (!coding) return std::nullopt;
  if (!withG711 && (coding->kind == SampleKind::MuLaw || coding->kind == SampleKind::ALaw))
    return std::nullopt;
  if (!extensible) return coding;
  const std::uint16_t valid = GetU16(extension.data());
  // 0 leaves the valid bits unsaid: all of them. More than the container holds is no coding.
  if (valid > hdr.wBitsPerSample) return std::nullopt;
  // Only the valid bits change; the byte width stays the container's. 24 valid bits in a 32-bit
  // container still step 4 bytes a sample.
  coding->validBits = valid == 0 ? hdr.wBitsPerSample : valid;
  coding->extensible = true;
  return coding;
}

// An integer sample's upper 16 bits.
template <std::size_t B>
std::int16_t Upper16(const unsigned char* p) {
  if constexpr (B == 1) return static_cast<std::int16_t>((p[0] - 128) * 256);
  // Lower bytes are dropped, not rounded: a 24-bit sample keeps its bytes 1 and 2, so -1 stays -1
  // and 255 becomes 0.
  return static_cast<std::int16_t>(p[B - 2] | (p[B - 1] << 8));
}

// `stride` is in bytes from one sample to the next, so a stride of a whole frame picks a single
// channel out of interleaved data.
template <std::size_t B>
void IntSamples16(const unsigned char* p, std::size_t count, std::size_t stride,
                  std::int16_t* out) {
  for (std::size_t i = 0; i < count; ++i, p += stride) out[i] = Upper16<B>(p);
}

std::int16_t FloatSample16(double value) {
  // NaN would pass through the clamp, and lround has no defined result for it. Infinities need no
  // such test, as the clamp bounds them.
  if (std::isnan(value)) return 0;
  // Full scale is lopsided: -1.0 gives -32768, while 1.0 would give 32768 and is held at 32767.
  return static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0)));
}

template <std::int16_t (*Expand)(std::uint8_t)>
const std::array<std::int16_t, 256>& G711Table() {
  // Each Expand function has its own table, filled on the first call and shared from then on.
  static const std::array<std::int16_t, 256> table = [] {
    std::array<std::int16_t, 256> t{};
    // The counter is an int because an 8-bit one would wrap at 256 and never end the loop.
    for (int i = 0; i < 256; ++i) t[i] = Expand(static_cast<std::uint8_t>(i));
    return t;
  }();
  return table;
}

}  // namespace

NamedCoding NamedCodingOf(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  if (hdr.wFormatTag != WAVE_FORMAT_EXTENSIBLE) return {hdr.wFormatTag, true};
  if (extension.size() < kExtensionWithGuid) return {};
  const unsigned char* guid = extension.data() + kGuidAt;
  // The tag is filled in even when the tail does not match, so callers must test `known` before
  // they use it.
  return {GetU16(guid), std::equal(std::begin(kGuidTail), std::end(kGuidTail), guid + 2)};
}

std::optional<SampleCoding> PlainCodingOf(std::uint16_t tag, std::uint16_t bits) {
  if ((tag == WAVE_FORMAT_MULAW || tag == WAVE_FORMAT_ALAW) && bits == 8)
    return tag == WAVE_FORMAT_MULAW ? SampleCoding::MuLaw : SampleCoding::ALaw;
  if (tag == WAVE_FORMAT_PCM && bits >= 1 && bits <= 32) {
    // Rounds up to whole bytes: 12 bits take 2 bytes and are signed, while 8 bits or fewer take
    // one and are unsigned. The limit of 32 bits keeps the width within the 4 bytes that the
    // integer readers can shift into place.
    const auto bytes = static_cast<std::uint16_t>((bits + 7) / 8);
    return SampleCoding{bytes == 1 ? SampleKind::UnsignedInt : SampleKind::SignedInt, bytes, bits,
                        false};
  }
  if (tag == WAVE_FORMAT_IEEE_FLOAT && (bits == 32 || bits == 64))
    return bits == 32 ? SampleCoding::Float32 : SampleCoding::Float64;
  return std::nullopt;
}

// Looks at the tag alone, so a PCM format with an unusable bit width still passes here although
// SampleCodingOf gives nothing for it.
bool IsPcmFormat(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  const NamedCoding named = NamedCodingOf(hdr, extension);
  return named.known && named.tag == WAVE_FORMAT_PCM;
}

// Mu-law and A-law give nothing here; AudibleCodingOf accepts them.
std::optional<SampleCoding> SampleCodingOf(const WAVEFORMATEX& hdr,
                                           const std::vector<unsigned char>& extension) {
  return CodingOf(hdr, extension, false);
}

std::optional<SampleCoding> AudibleCodingOf(const WAVEFORMATEX& hdr,
                                            const std::vector<unsigned char>& extension) {
  return CodingOf(hdr, extension, true);
}

std::int16_t MuLawToLinear(std::uint8_t code) {
  // Mu-law codes are stored inverted. Code 0xFF becomes 0 and decodes to 0; code 0x00 becomes
  // 0xFF, with exponent 7 and (0x78 + 0x84) << 7 less 0x84, so -32124.
  code = static_cast<std::uint8_t>(~code);
  const int exponent = (code >> 4) & 7;
  const int magnitude = ((((code & 0x0F) << 3) + 0x84) << exponent) - 0x84;
  return static_cast<std::int16_t>((code & 0x80) ? -magnitude : magnitude);
}

std::int16_t ALawToLinear(std::uint8_t code) {
  code ^= 0x55;
  const int exponent = (code >> 4) & 7;
  int magnitude = (code & 0x0F) << 4;
  // Exponent 0 is the linear segment, without the added leading bit. Code 0xD5 becomes 0x80 and
  // decodes to 8, code 0x55 to -8: no code gives exactly 0. A set sign bit means positive, the
  // reverse of mu-law.
  magnitude = exponent == 0 ? magnitude + 8 : (magnitude + 0x108) << (exponent - 1);
  return static_cast<std::int16_t>((code & 0x80) ? magnitude : -magnitude);
}

void Samples16(const SampleCoding& coding, const unsigned char* p, std::size_t count,
               std::size_t stride, std::int16_t* out) {
  switch (coding.kind) {
    case SampleKind::MuLaw:
    case SampleKind::ALaw: {
      const auto& table =
          coding.kind == SampleKind::MuLaw ? G711Table<MuLawToLinear>() : G711Table<ALawToLinear>();
      for (std::size_t i = 0; i < count; ++i, p += stride) out[i] = table[p[0]];
      return;
    }
    case SampleKind::Float:
      for (std::size_t i = 0; i < count; ++i, p += stride) {
        if (coding.bytes == 4) {
          out[i] = FloatSample16(std::bit_cast<float>(GetU32(p)));
        } else {
          // The low 32 bits come first in the file; the halves are joined by value, so the host's
          // byte order does not matter.
          const std::uint64_t bits = GetU32(p) | (std::uint64_t{GetU32(p + 4)} << 32);
          out[i] = FloatSample16(std::bit_cast<double>(bits));
        }
      }
      return;
    case SampleKind::UnsignedInt:
      IntSamples16<1>(p, count, stride, out);
      return;
    case SampleKind::SignedInt:
      break;
  }
  switch (coding.bytes) {
    case 2:
      IntSamples16<2>(p, count, stride, out);
      return;
    case 3:
      IntSamples16<3>(p, count, stride, out);
      return;
    // Signed integers from PlainCodingOf have 2 to 4 bytes, so what is left here is 4.
    default:
      IntSamples16<4>(p, count, stride, out);
      return;
  }
}

// Samples are read back to back, without a stride, and `out` must have room for `count` values.
// Floats beyond full scale keep their excess, unlike in Samples16, which clamps.
void SampleMagnitudes(const SampleCoding& coding, const unsigned char* p, std::size_t count,
                      double* out) {
  switch (coding.kind) {
    case SampleKind::UnsignedInt:
      // The factor is 2^24, which puts 8-bit samples on the 2^31 scale: byte 0 gives 2^31, byte
      // 192 gives 2^30.
      for (std::size_t i = 0; i < count; ++i) out[i] = std::abs(p[i] - 128) * 16777216.0;
      return;
    case SampleKind::Float:
      if (coding.bytes == 4) {
        for (std::size_t i = 0; i < count; ++i, p += 4)
          out[i] = std::fabs(static_cast<double>(std::bit_cast<float>(GetU32(p)))) * kFullScale;
      } else {
        for (std::size_t i = 0; i < count; ++i, p += 8) {
          const std::uint64_t bits = GetU32(p) | (std::uint64_t{GetU32(p + 4)} << 32);
          out[i] = std::fabs(std::bit_cast<double>(bits)) * kFullScale;
        }
      }
      return;
    case SampleKind::MuLaw:
    case SampleKind::ALaw: {
      std::int16_t linear[1024];
      for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min<std::size_t>(std::size(linear), count - done);
        // These codes take one byte each, so `done` serves as both sample index and byte offset.
        Samples16(coding, p + done, n, 1, linear);
        for (std::size_t i = 0; i < n; ++i)
          out[done + i] = std::fabs(static_cast<double>(linear[i])) * 65536.0;
        done += n;
      }
      return;
    }
    case SampleKind::SignedInt:
      break;
  }
  // Integers of 2 to 4 bytes: the sample in the top bits of an int32, its magnitude on
  // the 2^31 scale as it stands.
  const std::size_t bytes = coding.bytes;
  for (std::size_t i = 0; i < count; ++i, p += bytes) {
    std::uint32_t top = 0;
    for (std::size_t b = 0; b < bytes; ++b) top |= std::uint32_t{p[b]} << (8 * (4 - bytes + b));
    // Widening to double before taking the absolute value lets -2^31 become 2^31, which an int32
    // cannot hold. IntMagnitude must give the same values, or the searches would disagree with the
    // magnitudes reported here.
    out[i] = std::fabs(static_cast<double>(static_cast<std::int32_t>(top)));
  }
}

// Gives the sample index, or `count` when no sample is above `limit`, which is on the scale of
// SampleMagnitudes. A sample equal to the limit does not count.
std::size_t FirstAbove(const SampleCoding& coding, const unsigned char* samples, std::size_t count,
                       double limit) {
  return Above<true>(coding, samples, count, limit);
}

// `count` stands for no hit here too, so a caller must test for it before taking the result as the
// end of the sound.
std::size_t LastAbove(const SampleCoding& coding, const unsigned char* samples, std::size_t count,
                      double limit) {
  return Above<false>(coding, samples, count, limit);
}

}  // namespace wavefile
