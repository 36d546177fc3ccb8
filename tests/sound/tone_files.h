// Sine test tones as WAVE images in the codings the sound service plays.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

enum class ToneCoding { Unsigned8, Int16, Int24, Float32, MuLaw, ALaw };

struct Tone {
  ToneCoding coding = ToneCoding::Int16;
  double frequency = 1000;
  double amplitude = 0.5;  // of full scale
  int milliseconds = 300;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
};

std::string ToneImage(const Tone& tone);

// G.711 compression, for building µ-law and A-law fixtures.
std::uint8_t LinearToMuLaw(std::int16_t sample);
std::uint8_t LinearToALaw(std::int16_t sample);

}  // namespace testing_support
