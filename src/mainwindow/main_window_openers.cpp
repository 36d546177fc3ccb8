// The openers of the other windows: each window exists at most once, held in its own
// variable, which the window empties when it closes.
#include <QListWidget>
#include <memory>

#include "generator/generator_form.h"
#include "mainwindow/main_window.h"
#include "mainwindow/text_info_win.h"
#include "mainwindow/wave_list_widget.h"
#include "properties/properties_win.h"
#include "recorder/record_form.h"

void TMainWindow::ActionOpenRecordWindowExecute() {
  if (RecordForm2) return;
  // Deletes itself when closed.
  RecordForm2 = new TRecordForm2(CurrentFolder, this);
  RecordForm2->exec();
}

void TMainWindow::GeneratorButtonClick() {
  if (GeneratorForm2) return;
  auto form = std::make_unique<TGeneratorForm2>(this);
  GeneratorForm2 = form.get();
  form->exec();
  GeneratorForm2 = nullptr;
}

void TMainWindow::ActionShowFilePropertiesExecute() {
  // Brings an open window to the front unchanged; it keeps the report it was opened with.
  ShowPropertiesWin(Selected.Wave());
}

void TMainWindow::ActionShowFileListExecute() {
  std::vector<std::string> captions;
  captions.reserve(ListView->count());
  for (int row = 0; row < ListView->count(); ++row)
    captions.push_back(ListView->item(row)->text().toStdString());
  ShowFileListText(CurrentFolder, captions);
}
