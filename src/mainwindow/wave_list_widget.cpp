// The file list control's event order and editing hooks.
#include "mainwindow/wave_list_widget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QUrl>
#include <algorithm>

namespace mainwindow {

WaveListWidget::WaveListWidget(QWidget* parent) : QListWidget(parent) {
  // Files go out to file managers and audio programs as copies; nothing comes in.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
}

QStringList WaveListWidget::mimeTypes() const {
  return {QStringLiteral("text/uri-list")};
}

QMimeData* WaveListWidget::mimeData(const QList<QListWidgetItem*>& items) const {
  QList<QUrl> urls;
  for (const QListWidgetItem* item : items) {
    const QString path = nativePathOf ? nativePathOf(item) : QString();
    if (!path.isEmpty()) urls << QUrl::fromLocalFile(path);
  }
  if (urls.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

void WaveListWidget::FitColumnsToNames() {
  const QFontMetrics metrics(font());
  QListWidgetItem* widest = nullptr;
  int widestAdvance = -1;
  for (int row = 0; row < count(); ++row) {
    const int advance = metrics.horizontalAdvance(item(row)->text());
    if (advance > widestAdvance) {
      widestAdvance = advance;
      widest = item(row);
    }
  }
  constexpr int kColumnGap = 6;
  // The style's margins around picture and name count too: the name would be cut else.
  int width = iconSize().width() + widestAdvance + 16;
  if (widest) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    width = std::max(width,
                     itemDelegate()->sizeHint(option, indexFromItem(widest)).width() + kColumnGap);
  }
  const int rowHeight = std::max(iconSize().height(), metrics.height()) + 4;
  setGridSize(QSize(width, rowHeight));
}

void WaveListWidget::mousePressEvent(QMouseEvent* event) {
  // The selection moves first: the handler must see the file under the mouse. The view
  // would scroll a partly hidden column into sight once the time for a double click is
  // over, pulling the name away from under the pointer: keys still scroll, a click not.
  const bool autoScroll = hasAutoScroll();
  setAutoScroll(false);
  QListWidget::mousePressEvent(event);
  setAutoScroll(autoScroll);
  if (onMouseDown) onMouseDown(event->button(), event->position().toPoint());
}

void WaveListWidget::keyPressEvent(QKeyEvent* event) {
  if (!isEditing() && onKeyDown && onKeyDown(event->key())) {
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

bool WaveListWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (onEditing && !onEditing()) return false;
  const bool opened = QListWidget::edit(index, trigger, event);
  if (opened) editedIndex_ = index;
  return opened;
}

void WaveListWidget::commitData(QWidget* editor) {
  auto* lineEdit = qobject_cast<QLineEdit*>(editor);
  if (!lineEdit || !onEdited || editor == committedEditor_) return;
  committedEditor_ = editor;
  // The handler may show a modal box. Opened while the editor is still up, the box takes
  // the focus, the editor commits a second time and is closed twice: the handler runs
  // once the editor has closed.
  pendingEdit_ = PendingEdit{editedIndex_, lineEdit->text()};
  // A commit that no close follows still reaches the handler.
  QMetaObject::invokeMethod(
      this, [this] { RunPendingEdit(); }, Qt::QueuedConnection);
}

void WaveListWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QListWidget::closeEditor(editor, hint);
  RunPendingEdit();
}

void WaveListWidget::RunPendingEdit() {
  if (!pendingEdit_) return;
  const PendingEdit edit = *pendingEdit_;
  pendingEdit_.reset();
  if (QListWidgetItem* item = edit.index.isValid() ? itemFromIndex(edit.index) : nullptr)
    onEdited(item, edit.text);
}

}  // namespace mainwindow
