// Where the play position line stands: the frame a sound has reached, and the column of
// the page view that shows it. Plain arithmetic, so that it is tested without a window.
#pragma once

#include <cstdint>
#include <optional>

namespace mainwindow {

// The frame a sound that began at `startFrame` has reached after `elapsedMicroseconds`
// at `sampleRate` frames per second.
std::uint64_t FrameReached(std::uint64_t startFrame, std::uint32_t sampleRate,
                           std::int64_t elapsedMicroseconds);

// The column of the page view that shows `frame` when page `page` of `pageFrames` frames
// is shown in a view `viewWidth` columns wide; nothing when the frame is on another page
// or right of the view's edge.
std::optional<int> PageColumnOf(std::uint64_t frame, std::uint32_t page, std::uint32_t pageFrames,
                                int viewWidth);

}  // namespace mainwindow
