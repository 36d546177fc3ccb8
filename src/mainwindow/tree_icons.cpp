// Theme icons with drawn fallbacks, so that a desktop without an icon theme (or the
// offscreen platform) still tells a drive from a folder.
#include "mainwindow/tree_icons.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace mainwindow {

namespace {

// Supplies the icons of the tree and the file list, taking each from the desktop theme or else
// from a small drawing. Themed makes that choice from two theme names and a finished fallback
// picture. The results sit in function statics, built at the first call and shared by later ones,
// so that first call needs a running QGuiApplication, as QPixmap does. The drawings share one
// canvas size, and their coordinates are fixed numbers that do not scale with it.
constexpr int kSide = 16;

// A new QPixmap has undefined content, so it is filled before anything is drawn on it.
QPixmap Canvas() {
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QIcon DrawnFolder(bool open) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(QColor(120, 90, 20));
  p.setBrush(QColor(240, 200, 80));
  // A one-pixel pen makes a rectangle one pixel wider and higher than its numbers: this tab covers
  // x 1 to 7 and y 3 to 5.
  p.drawRect(1, 3, 6, 2);
  if (open) {
    p.drawRect(1, 5, 13, 9);
    p.setBrush(QColor(250, 225, 130));
    // The lighter front leans to the right over the body and reaches x 15, the last column of the
    // canvas.
    p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(13, 14), QPoint(1, 14)}));
  } else {
    p.drawRect(1, 5, 13, 9);
  }
  return QIcon(pixmap);
}

// Fixed and removable drives share this shape and differ only in the two colours.
QIcon DrawnDrive(const QColor& body, const QColor& light) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(body);
  p.drawRect(1, 5, 13, 6);
  // Without a pen the light fills exactly 2 by 2 pixels; an outline would make it 3 by 3.
  p.setPen(Qt::NoPen);
  p.setBrush(light);
  p.drawRect(11, 8, 2, 2);
  return QIcon(pixmap);
}

QIcon DrawnDisc() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::darkGray);
  p.setBrush(QColor(200, 200, 230));
  p.drawEllipse(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawEllipse(6, 6, 3, 3);
  return QIcon(pixmap);
}

QIcon DrawnNetwork() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(QColor(160, 200, 240));
  p.drawRect(2, 1, 11, 8);
  p.drawLine(7, 9, 7, 12);
  p.drawLine(2, 13, 13, 13);
  return QIcon(pixmap);
}

QIcon DrawnWave() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 160));
  p.drawPolyline(QPolygon({QPoint(1, 8), QPoint(3, 3), QPoint(5, 13), QPoint(7, 5), QPoint(9, 11),
                           QPoint(11, 6), QPoint(13, 10), QPoint(14, 8)}));
  return QIcon(pixmap);
}

// The fallback is an argument, so it is drawn even when the theme has the icon; the statics limit
// that cost to one time.
QIcon Themed(const char* name, const char* alternative, const QIcon& fallback) {
  QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
  if (icon.isNull()) icon = QIcon::fromTheme(QString::fromLatin1(alternative));
  return icon.isNull() ? fallback : icon;
}

}  // namespace

QIcon TreeImageIcon(int index) {
  // The order is the index that callers pass: 0 is the closed folder and 5 the open one.
  static const std::array<QIcon, 6> icons = {
      Themed("folder", "inode-directory", DrawnFolder(false)),
      Themed("drive-harddisk", "drive-harddisk-system",
             DrawnDrive(QColor(190, 190, 190), Qt::green)),
      Themed("drive-optical", "media-optical", DrawnDisc()),
      Themed("folder-remote", "network-server", DrawnNetwork()),
      Themed("drive-removable-media", "drive-removable-media-usb",
             DrawnDrive(QColor(150, 180, 220), Qt::yellow)),
      Themed("folder-open", "document-open-folder", DrawnFolder(true)),
  };
  // An index outside 0 to 5 gives a null icon instead of reading past the array.
  return index >= 0 && index < static_cast<int>(icons.size()) ? icons[index] : QIcon();
}

QIcon WaveFileIcon() {
  static const QIcon icon = Themed("audio-x-wav", "audio-x-generic", DrawnWave());
  return icon;
}

}  // namespace mainwindow
