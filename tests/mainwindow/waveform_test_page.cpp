// Builds sample pages and reads rendered views for the waveform tests.
#include "waveform_test_page.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace waveform_test {

// Turns sample values into the bytes of a data buffer, puts them into a record as if a file had
// been read, paints that record into an image and measures the pixels. The steps chain: bytes,
// TestPage, Render, then a search for rows or pixels. The record points into the buffer of its
// TestPage, so the page must outlive each render.
std::vector<unsigned char> Bytes16(const std::vector<int>& samples) {
  std::vector<unsigned char> bytes;
  for (int s : samples) {
    bytes.push_back(static_cast<unsigned char>(s & 0xFF));
    bytes.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
  }
  return bytes;
}

std::vector<unsigned char> Bytes24(const std::vector<int>& upper16, unsigned char lowByte) {
  std::vector<unsigned char> bytes;
  // With the low byte 0x99 the value 0x1234 becomes 99 34 12.
  for (int s : upper16) {
    bytes.push_back(lowByte);
    bytes.push_back(static_cast<unsigned char>(s & 0xFF));
    bytes.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
  }
  return bytes;
}

TestPage::TestPage(std::uint16_t bits, std::uint16_t channels, std::vector<unsigned char> bytes,
                   std::uint32_t dataBlockSize, unsigned char fill)
    : buffer(4096, fill) {
  // Bytes past the 4096 of the buffer are dropped; a shorter list leaves the fill behind it.
  std::copy(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 4096),
            buffer.begin());
  wave.Hdr.wFormatTag = 1;
  wave.Hdr.nChannels = channels;
  wave.Hdr.wBitsPerSample = bits;
  // Bits are rounded up to whole bytes: 24-bit stereo gives 2 * 3 = 6 bytes a frame.
  wave.Hdr.nBlockAlign = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  wave.Hdr.nSamplesPerSec = 44100;
  wave.DataBuffer = buffer.data();
  wave.DataBufferSize = 4096;
  wave.DataBlockSize = dataBlockSize;
}

mainwindow::WaveformViewState FileShown(std::uint32_t scrollPos, bool squareRootView) {
  return {false, false, scrollPos, squareRootView};
}

QImage Render(const RWave& wave, QSize size, const mainwindow::WaveformViewState& state,
              mainwindow::WaveformPaintResult* result) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(kUnpainted);
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(12);
  painter.setFont(font);
  const mainwindow::WaveformPaintResult painted =
      mainwindow::PaintWaveform(painter, size, wave, state);
  if (result != nullptr) *result = painted;
  return image;
}

double RowOf(int top, int height, int viewHeight, int y) {
  // Logical y grows upwards and rows downwards: with top 100, height 200 and 50 rows, y = 0 lies
  // at row 25.
  return static_cast<double>(top - y) * viewHeight / height;
}

bool HasColourNear(const QImage& image, int x, double row, QColor colour) {
  const int centre = static_cast<int>(std::lround(row));
  for (int r = centre - 1; r <= centre + 1; ++r)
    if (r >= 0 && r < image.height() && image.pixelColor(x, r) == colour) return true;
  return false;
}

std::vector<int> RowsOf(const QImage& image, int x, QColor colour) {
  std::vector<int> rows;
  for (int r = 0; r < image.height(); ++r)
    if (image.pixelColor(x, r) == colour) rows.push_back(r);
  return rows;
}

int CountInRect(const QImage& image, QRect rect, QColor colour) {
  int count = 0;
  // Clipping keeps pixelColor inside the image; a rect wholly outside becomes empty and counts 0.
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y) == colour) ++count;
  return count;
}

int CountTextPixels(const QImage& image, QRect rect, QColor colour) {
  const auto matches = [&colour](QColor pixel) {
    const int r = pixel.red(), g = pixel.green(), b = pixel.blue();
    // The limit of 110 keeps mid grey, at 128, from counting as black. For red and blue the
    // channel must lead both others by 100: (200, 60, 60) leads by 140 and is red.
    if (colour == kBlack) return std::max({r, g, b}) < 110;
    if (colour == kRed) return r - std::max(g, b) >= 100;
    return b - std::max(r, g) >= 100;
  };
  int count = 0;
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (matches(image.pixelColor(x, y))) ++count;
  return count;
}

bool ColumnHas(const QImage& image, int x, QColor colour) {
  return !RowsOf(image, x, colour).empty();
}

}  // namespace waveform_test
