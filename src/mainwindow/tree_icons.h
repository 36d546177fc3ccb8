// The images of the tree and the file list: the desktop's icon theme where it has them,
// small drawn pictures where it does not.
#pragma once

#include <QIcon>

namespace mainwindow {

// Image `index` of the tree's list (folder, fixed disk, CD-ROM, network, removable,
// open folder).
QIcon TreeImageIcon(int index);
// Image 0 of the file list: a wave file.
QIcon WaveFileIcon();

}  // namespace mainwindow
