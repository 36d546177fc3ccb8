// The overview strip above the page view: the whole file's envelope, one pixel column per
// column of the envelope, a band per channel as in the page view; the part the page view
// shows is marked, and a line shows where the sound is while the file plays. A click or a
// drag asks for another page, Shift+click for playback from that point.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "wavefile/envelope.h"

namespace mainwindow {

class OverviewStrip final : public QWidget {
 public:
  explicit OverviewStrip(QWidget* parent = nullptr);

  // The frame under a click or a drag: the page view should show it.
  std::function<void(std::uint64_t frame)> onFrameChosen;
  // The frame under a Shift+click: play from there.
  std::function<void(std::uint64_t frame)> onPlayFrom;

  // The envelope of a file of `frames` frames; it may still be filling. nullptr: no file.
  void SetEnvelope(std::shared_ptr<const wavefile::Envelope> envelope, std::uint64_t frames);
  const wavefile::Envelope* CurrentEnvelope() const { return envelope_.get(); }
  // The frames the page view shows.
  void SetShownRange(std::uint64_t first, std::uint64_t count);
  void SetPlayFrame(std::optional<std::uint64_t> frame);
  // How far a long computation is, shown in the strip; nothing when it is not shown.
  void SetProgress(std::optional<int> percent);
  // Repaints the columns that filled since the last call.
  void RefreshFilled();

  // The pixel column that shows `frame`.
  int ColumnOf(std::uint64_t frame) const;
  // The first frame that pixel column `x` shows.
  std::uint64_t FrameAt(int x) const;

  static QColor MarkerColour();
  static QColor PlayLineColour();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect MarkerRect() const;

  std::shared_ptr<const wavefile::Envelope> envelope_;
  std::uint64_t frames_ = 0;
  std::uint64_t shownFirst_ = 0;
  std::uint64_t shownCount_ = 0;
  std::optional<std::uint64_t> playFrame_;
  std::optional<int> progress_;
  int paintedFilled_ = 0;
  bool dragging_ = false;
};

}  // namespace mainwindow
