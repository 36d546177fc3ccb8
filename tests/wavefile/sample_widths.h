// The sample codings the edits are tested at: how to write "fmt " and one sample of each,
// and what sox and libsndfile call it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// What a peer says of a file's coding: soxi's precision and encoding, sndfile-info's
// format number (major format | subtype). No precision: sox does not read the coding.
struct PeerCoding {
  std::string soxPrecision;
  std::string soxEncoding;
  std::uint32_t sndfileFormat;
  // What sox says on reading such a file, right as it is: of every extensible float file
  // it warns of a missing part of the header.
  std::string soxReadWarning = "";
};

struct SampleWidth {
  std::string name;
  std::uint16_t tag;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
  std::uint16_t bits;
  std::uint16_t validBits;
  bool isFloat;
  PeerCoding peer;
  // The width a mono file of one channel of such a file is written in.
  std::string monoAs;

  unsigned Bytes() const { return bits / 8u; }
  std::string Fmt(std::uint16_t channels, std::uint32_t rate, std::uint32_t mask = 0) const;
  // One sample of `steps` 16-bit steps of full scale (32,768 is full scale, the sign
  // says which side), moved `nudge` of this coding's own smallest steps away from zero:
  // for integers one valid bit, for floats the smallest step that sox keeps (it carries
  // samples as 32-bit integers and writes 32-bit floats at 25 bits of precision): 2^-24
  // of full scale at 32 bits, 2^-31 at 64.
  std::string Sample(std::int64_t steps, int nudge = 0) const;
};

// 8-bit unsigned, 16, 24, 32-bit, float 32 and 64, and extensible ones.
const std::vector<SampleWidth>& AllWidths();
const SampleWidth& WidthNamed(const std::string& name);

}  // namespace testing_support
