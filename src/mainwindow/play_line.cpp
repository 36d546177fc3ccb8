// The play position line's arithmetic.
#include "mainwindow/play_line.h"

#include <algorithm>

namespace mainwindow {

std::uint64_t FrameReached(std::uint64_t startFrame, std::uint32_t sampleRate,
                           std::int64_t elapsedMicroseconds) {
  if (elapsedMicroseconds <= 0) return startFrame;
  const auto elapsed = static_cast<std::uint64_t>(elapsedMicroseconds);
  // Whole seconds and the rest apart: no product overflows for any length of sound.
  return startFrame + elapsed / 1000000 * sampleRate + elapsed % 1000000 * sampleRate / 1000000;
}

std::optional<int> PageColumnOf(std::uint64_t frame, std::uint32_t page, std::uint32_t pageFrames,
                                int viewWidth) {
  if (pageFrames == 0 || viewWidth <= 0) return std::nullopt;
  const std::uint64_t first = std::uint64_t{page} * pageFrames;
  if (frame < first || frame - first >= pageFrames) return std::nullopt;
  const std::uint64_t column = frame - first;
  if (column >= static_cast<std::uint64_t>(viewWidth)) return std::nullopt;
  return static_cast<int>(column);
}

}  // namespace mainwindow
