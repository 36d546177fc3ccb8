// The generator's preview of a sine: one pixel column per sample at 44100 Hz.
#pragma once

#include <cstdint>
#include <vector>

namespace generator {

// The curve's y for each column x = 0 .. width - 1 of a box `height` pixels high: the
// axis h = height / 2 at x = 0, then h + round(sin(x * 2 pi f / 44100) * ((height - 1) / 2)),
// halves to even; positive values lie below the axis, as screen y grows downward.
std::vector<int> SinePreviewYs(std::uint32_t frequency, int width, int height);

}  // namespace generator
