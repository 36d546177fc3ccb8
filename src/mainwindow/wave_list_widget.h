// The file list control: a QListWidget that reports a mouse press only after the press
// has moved the selection, so that the window's handler sees the clicked file, and that
// lets the window decide about in-place editing and its result.
#pragma once

#include <QListWidget>
#include <functional>

namespace mainwindow {

class WaveListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit WaveListWidget(QWidget* parent = nullptr);

  std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
  // Asked before an editor opens; editing is refused when it answers false.
  std::function<bool()> onEditing;
  // The edited text; the handler sets the item's caption itself.
  std::function<void(QListWidgetItem*, const QString&)> onEdited;
  // Returns true when it handled the key.
  std::function<bool(int key)> onKeyDown;

  bool isEditing() const { return state() == QAbstractItemView::EditingState; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
};

}  // namespace mainwindow
