// A widget whose children keep the distances to the edges they are anchored to, as the
// window's design places them: at the design size every child stands where it was put.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

class AnchoredPage : public QWidget {
 public:
  AnchoredPage(QSize designSize, QWidget* parent = nullptr);

  // Puts `child` at `designGeometry`. Anchored to left and right, it stretches with the
  // width; to one of them, it keeps that distance; to neither, it keeps its relative
  // place. Likewise top and bottom. Placing a child again replaces its placement.
  void Place(QWidget* child, QRect designGeometry, Qt::Edges anchors = Qt::LeftEdge | Qt::TopEdge);
  QSize DesignSize() const { return designSize_; }
  // Runs `fill` when the page is first shown, or at once when it is visible already.
  void WhenFirstShown(std::function<void()> fill);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Placement {
    QWidget* child;
    QRect designGeometry;
    Qt::Edges anchors;
  };
  QRect GeometryFor(const Placement& placement) const;

  QSize designSize_;
  std::vector<Placement> placements_;
  std::vector<std::function<void()>> pendingFills_;
};
