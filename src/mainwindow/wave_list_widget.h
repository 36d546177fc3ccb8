// The file list control: a QListWidget that reports a mouse press only after the press
// has moved the selection, so that the window's handler sees the clicked file, and that
// lets the window decide about in-place editing and its result. Files can be dragged out
// of it into other programs.
#pragma once

#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <optional>

namespace mainwindow {

class WaveListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit WaveListWidget(QWidget* parent = nullptr);

  std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
  // Asked before an editor opens; editing is refused when it answers false.
  std::function<bool()> onEditing;
  // The edited text; the handler sets the item's caption itself. It runs once per editor,
  // after the editor has closed, so that it may open boxes of its own.
  std::function<void(QListWidgetItem*, const QString&)> onEdited;
  // Returns true when it handled the key.
  std::function<bool(int key)> onKeyDown;
  // The file an item stands for, as a path of this computer; empty when it has none. A
  // drag out of the list offers these paths to other programs.
  std::function<QString(const QListWidgetItem*)> nativePathOf;

  bool isEditing() const { return state() == QAbstractItemView::EditingState; }

  // Makes the columns as wide as the longest name needs, as in a list-style view; one
  // measure here spares the view from sizing 20,000 items one by one. Called whenever
  // the names change.
  void FitColumnsToNames();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

 private:
  struct PendingEdit {
    QPersistentModelIndex index;
    QString text;
  };
  void RunPendingEdit();

  QPersistentModelIndex editedIndex_;
  std::optional<PendingEdit> pendingEdit_;
  // The editor whose text was handed on: a focus-out after Return commits it again.
  QPointer<QWidget> committedEditor_;
};

}  // namespace mainwindow
