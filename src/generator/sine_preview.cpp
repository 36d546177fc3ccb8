// The preview curve, computed apart from the window so that its points can be checked.
#include "generator/sine_preview.h"

#include <cmath>
#include <numbers>

namespace generator {

std::vector<int> SinePreviewYs(std::uint32_t frequency, int width, int height) {
  if (width <= 0) return {};
  const int axis = height / 2;
  const int swing = (height - 1) / 2;
  const double w = 2.0L * std::numbers::pi_v<long double> * frequency;
  std::vector<int> ys(static_cast<std::size_t>(width));
  ys[0] = axis;
  for (int x = 1; x < width; ++x)
    ys[static_cast<std::size_t>(x)] =
        axis + static_cast<int>(std::lrint(std::sin(x * w / 44100.0) * swing));
  return ys;
}

}  // namespace generator
