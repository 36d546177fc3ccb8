// The openers of the other windows: each window exists at most once.
#include <QListWidget>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"

void TMainWindow::ActionOpenRecordWindowExecute() {}

void TMainWindow::GeneratorButtonClick() {}

void TMainWindow::ActionShowFilePropertiesExecute() {}

void TMainWindow::ActionShowFileListExecute() {}
