// A sample page as the reader leaves it in the record, and the view rendered from it.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

#include "mainwindow/waveform_view.h"

namespace waveform_test {

// Little-endian sample bytes.
std::vector<unsigned char> Bytes16(const std::vector<int>& samples);
// 24-bit samples from their upper 16 bits, with a low byte that must not count.
std::vector<unsigned char> Bytes24(const std::vector<int>& upper16, unsigned char lowByte);

// Owns the buffer the record points to: always the full 4096 bytes, `bytes` at the start
// and `fill` after them, as a stale buffer would hold.
struct TestPage {
  TestPage(std::uint16_t bits, std::uint16_t channels, std::vector<unsigned char> bytes,
           std::uint32_t dataBlockSize, unsigned char fill = 0);
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  std::vector<unsigned char> buffer;
  RWave wave;
};

mainwindow::WaveformViewState FileShown(std::uint32_t scrollPos = 0, bool squareRootView = false);

// Renders into an image first filled with a colour the view never uses.
QImage Render(const RWave& wave, QSize size, const mainwindow::WaveformViewState& state,
              mainwindow::WaveformPaintResult* result = nullptr);

// The pixel row where logical y lies for a logical window (top, height) over `viewHeight`.
double RowOf(int top, int height, int viewHeight, int y);
// Whether column x has a pixel of `colour` within one row of `row`.
bool HasColourNear(const QImage& image, int x, double row, QColor colour);
// The rows of column x in `colour`.
std::vector<int> RowsOf(const QImage& image, int x, QColor colour);
int CountInRect(const QImage& image, QRect rect, QColor colour);
// Texts are smoothed: counts the pixels of rect that are clearly of the colour (red, blue
// or black), not only the exact ones.
int CountTextPixels(const QImage& image, QRect rect, QColor colour);
bool ColumnHas(const QImage& image, int x, QColor colour);

inline const QColor kBlue{0, 0, 255};
inline const QColor kRed{255, 0, 0};
inline const QColor kGrey{128, 128, 128};
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kLightGrey{224, 224, 224};
// What Render fills the image with before the paint.
inline const QColor kUnpainted{0, 255, 0};

}  // namespace waveform_test
