// Children that follow the edges they are anchored to.
#include "properties/anchored_page.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

namespace {

// Moves or stretches one axis of a child by the change `delta` of its parent along it.
void Follow(int& start, int& length, int delta, bool nearAnchored, bool farAnchored) {
  // With delta 100, both anchors add 100 to the length, the far one alone moves the start by 100,
  // none moves it by 50, and the near one alone changes nothing. Halving truncates towards zero:
  // -5 moves the start by -2.
  if (nearAnchored && farAnchored)
    length += delta;
  else if (farAnchored)
    start += delta;
  else if (!nearAnchored)
    start += delta / 2;
}

}  // namespace

AnchoredPage::AnchoredPage(QSize designSize, QWidget* parent)
    : QWidget(parent), designSize_(designSize) {
  resize(designSize);
}

void AnchoredPage::Place(QWidget* child, QRect designGeometry, Qt::Edges anchors) {
  // Qt hides a widget when its parent changes, so a child newly placed on a visible page needs a
  // show() call.
  child->setParent(this);
  const auto placed = std::find_if(placements_.begin(), placements_.end(),
                                   [child](const Placement& p) { return p.child == child; });
  Placement& placement =
      placed != placements_.end() ? *placed : placements_.emplace_back(Placement{child, {}, {}});
  placement.designGeometry = designGeometry;
  placement.anchors = anchors;
  child->setGeometry(GeometryFor(placement));
}

// Works from the design geometry, not the child's present one, so rounding does not add up over
// many resizes and the design size gives back the exact placement.
QRect AnchoredPage::GeometryFor(const Placement& p) const {
  int left = p.designGeometry.left();
  int top = p.designGeometry.top();
  int width = p.designGeometry.width();
  int height = p.designGeometry.height();
  Follow(left, width, this->width() - designSize_.width(), p.anchors & Qt::LeftEdge,
         p.anchors & Qt::RightEdge);
  Follow(top, height, this->height() - designSize_.height(), p.anchors & Qt::TopEdge,
         p.anchors & Qt::BottomEdge);
  // A stretched child 80 wide on a page 100 narrower than designed would get -20; it becomes 0 and
  // grows again with the page.
  return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

void AnchoredPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Placement& p : placements_) p.child->setGeometry(GeometryFor(p));
}

void AnchoredPage::WhenFirstShown(std::function<void()> fill) {
  if (isVisible())
    fill();
  else
    pendingFills_.push_back(std::move(fill));
}

void AnchoredPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The list is emptied before any fill runs, so a later show does not repeat them and a fill that
  // calls WhenFirstShown cannot change the vector being walked.
  auto fills = std::move(pendingFills_);
  pendingFills_.clear();
  for (const auto& fill : fills) fill();
}
