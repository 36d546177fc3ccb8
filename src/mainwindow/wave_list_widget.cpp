// The file list control's event order and editing hooks.
#include "mainwindow/wave_list_widget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace mainwindow {

WaveListWidget::WaveListWidget(QWidget* parent) : QListWidget(parent) {}

void WaveListWidget::mousePressEvent(QMouseEvent* event) {
  // The selection moves first: the handler must see the file under the mouse.
  QListWidget::mousePressEvent(event);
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
  return QListWidget::edit(index, trigger, event);
}

void WaveListWidget::commitData(QWidget* editor) {
  auto* lineEdit = qobject_cast<QLineEdit*>(editor);
  QListWidgetItem* item = currentItem();
  if (!lineEdit || !item || !onEdited) return;
  onEdited(item, lineEdit->text());
}

}  // namespace mainwindow
