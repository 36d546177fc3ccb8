// Little-endian field access for RIFF bytes, independent of the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavefile {

// Both bytes are promoted to int before the shift, so the high one loses nothing: 0x34 0x12 gives
// 0x1234.
inline std::uint16_t GetU16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetU32(const unsigned char* p) {
  // Widened to unsigned before shifting: as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The `Bytes` (1 to 4) bytes at `p` as an unsigned number: samples of every width.
template <int Bytes>
inline std::uint32_t GetUnsigned(const unsigned char* p) {
  static_assert(Bytes >= 1 && Bytes <= 4);
  std::uint32_t value = 0;
  // No sign is extended: three bytes FF FF FF give 0x00FFFFFF (16777215), not -1.
  for (int i = 0; i < Bytes; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}

inline std::uint64_t GetU64(const unsigned char* p) {
  // The upper half must be 64 bits wide before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  return GetU32(p) | static_cast<std::uint64_t>(GetU32(p + 4)) << 32;
}

inline void PutU16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void PutU32(unsigned char* p, std::uint32_t v) {
  // The cast keeps the low eight bits of each shifted value, so GetU32 reads back exactly what was
  // put.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A chunk ID as the u32 read from the file: first character in the lowest byte.
constexpr std::uint32_t FourCC(const char (&id)[5]) {
  // The parameter type takes four characters and the closing zero, so a literal of another length
  // does not compile. Going through unsigned char keeps a character above 0x7F from smearing sign
  // bits over the others. "RIFF" gives 0x46464952.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24);
}

inline constexpr std::uint32_t kIdRiff = FourCC("RIFF");
inline constexpr std::uint32_t kIdRf64 = FourCC("RF64");
inline constexpr std::uint32_t kIdBw64 = FourCC("BW64");
inline constexpr std::uint32_t kIdDs64 = FourCC("ds64");
inline constexpr std::uint32_t kIdWave = FourCC("WAVE");
// The space belongs to the ID, which is padded to four characters.
inline constexpr std::uint32_t kIdFmt = FourCC("fmt ");
inline constexpr std::uint32_t kIdData = FourCC("data");
inline constexpr std::uint32_t kIdBext = FourCC("bext");
inline constexpr std::uint32_t kIdCue = FourCC("cue ");
inline constexpr std::uint32_t kIdInfo = FourCC("INFO");
inline constexpr std::uint32_t kIdList = FourCC("LIST");
inline constexpr std::uint32_t kIdFact = FourCC("fact");
inline constexpr std::uint32_t kIdLevl = FourCC("levl");
inline constexpr std::uint32_t kIdIxml = FourCC("iXML");
inline constexpr std::uint32_t kIdAxml = FourCC("axml");

}  // namespace wavefile
