// The file list: filling it from the folder, selecting a file reads it, a left click plays
// it, a right click opens the list's menu; renaming, moving to the trash, and saving the BWF
// description.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include "mainwindow/backup_names.h"
#include "mainwindow/extraction_offer.h"
#include "mainwindow/file_listing.h"
#include "mainwindow/main_window.h"
#include "mainwindow/rename_rules.h"
#include "mainwindow/text_info_win.h"
#include "mainwindow/tree_icons.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "platform/file_ops.h"
#include "platform/message_sink.h"
#include "sound/sound_service.h"
#include "wavefile/bext_description.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/extract.h"

namespace {

constexpr int kPanelWidthWithBext = 212;
constexpr int kPanelWidthWithoutBext = 10;
const QColor kVeryLightGrey(238, 238, 238);

// The system's text without its closing line break, for a box of our own.
std::string ReasonText(int code) {
  std::string text = platform::SysErrorMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool IsUsableFileName(const std::string& name) {
  return platform::IsRepresentableName(name) && name.find('/') == std::string::npos;
}

// The item shows the name; the name itself, byte for byte as the folder holds it, is kept
// in the item's data, so that a caption never has to be read back as a file name.
// The program's own backups stand back: greyed, with a tooltip that says whose they are.
void SetItemFile(QListWidgetItem* item, const std::string& name) {
  item->setText(QString::fromStdString(name));
  item->setData(TMainWindow::kListFileNameRole, QByteArray::fromStdString(name));
  if (const auto original = mainwindow::BackedUpFileName(name)) {
    item->setForeground(QApplication::palette().brush(QPalette::Disabled, QPalette::Text));
    item->setToolTip(QString::fromStdString(mainwindow::BackupToolTip(*original)));
  } else {
    item->setData(Qt::ForegroundRole, QVariant());
    item->setToolTip(QString());
  }
}

QListWidgetItem* NewFileItem(const QIcon& icon, const std::string& name) {
  auto* item = new QListWidgetItem(icon, QString());
  SetItemFile(item, name);
  item->setData(TMainWindow::kListImageRole, 0);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

}  // namespace

void TMainWindow::ClearFileList() {
  // Emptied without a selection change: the caller decides what becomes of the selection.
  ListView->selectionModel()->blockSignals(true);
  ListView->clear();
  ListView->selectionModel()->blockSignals(false);
}

void TMainWindow::FillFileList() {
  std::vector<std::string> names;
  GetFileList(names, CurrentFolder, "", "wav", true);
  const QIcon icon = mainwindow::WaveFileIcon();
  ListView->setUpdatesEnabled(false);
  ClearFileList();
  for (const std::string& name : names) ListView->addItem(NewFileItem(icon, name));
  ListView->FitColumnsToNames();
  ListView->setUpdatesEnabled(true);
}

std::string TMainWindow::PathOf(const QListWidgetItem* item) const {
  return CurrentFolder + item->data(kListFileNameRole).toByteArray().toStdString();
}

QString TMainWindow::NativePathOf(const QListWidgetItem* item) const {
  const auto native = platform::ToNativePath(PathOf(item));
  return native ? QFile::decodeName(QByteArray::fromStdString(*native)) : QString();
}

void TMainWindow::SelectListItemOf(const std::string& path) {
  for (int row = 0; row < ListView->count(); ++row) {
    if (PathOf(ListView->item(row)) != path) continue;
    ListView->setCurrentRow(row);
    ListView->scrollToItem(ListView->item(row));
    return;
  }
}

void TMainWindow::ListViewSelectItem(QListWidgetItem* item, bool selected) {
  // Read and shown with or without a sound card: only playback needs one.
  if (selected && item && ListView->count() > 0) {
    const std::string path = PathOf(item);
    if (!Selected.Holds(path)) {
      CloseFileListText();
      ShowSelectedFile(Selected.Select(path));
      return;
    }
    // Otherwise nothing is read: the record still holds the file.
  }
  RefreshFileState();
  update();
  PaintBox->update();
}

void TMainWindow::ShowSelectedFile(int readResult) {
  if (readResult == 0) {
    ShowDescriptionOf(Selected.Wave());
  } else {
    fileHasBext_ = false;
    BEXTbutton->setEnabled(false);
  }
  UpdateScrollRange();
  ScrollBar1->setValue(0);
  ScrollPos = 0;
  ShowOverview();
  UpdatePlayLine();
  RefreshFileState();
  update();
  PaintBox->update();
}

void TMainWindow::ShowDescriptionOf(const RWave& wave) {
  const unsigned char* bext = wave.ChunkChain ? GetBextChunk(wave.ChunkChain) : nullptr;
  fileHasBext_ = bext != nullptr;
  if (bext) {
    SetDescriptionPanelWidth(kPanelWidthWithBext);
    const std::string description = wavefile::ChainBextDescription(wave.ChunkChain);
    savedDescription_ = description.empty()
                            ? QStringLiteral("Keine Beschreibung vorhanden")
                            : QString::fromStdString(wavefile::BextTextAsUtf8(description));
    BEXTmemo->setPlainText(savedDescription_);
    savedDescription_ = BEXTmemo->toPlainText();  // as the memo holds it: line breaks differ
  } else {
    savedDescription_ = QStringLiteral("(Keine BWF-Datei)");
    BEXTmemo->setPlainText(savedDescription_);
    QPalette palette = BEXTmemo->palette();
    palette.setColor(QPalette::Base, kVeryLightGrey);
    BEXTmemo->setPalette(palette);
    SetDescriptionPanelWidth(kPanelWidthWithoutBext);
  }
  BEXTbutton->setEnabled(false);
}

void TMainWindow::SetDescriptionPanelWidth(int width) {
  const QList<int> sizes = Splitter4->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total <= width) {
    PanelBWF->resize(width, PanelBWF->height());
    Splitter4->setSizes({0, width});
  } else {
    Splitter4->setSizes({total - width, width});
  }
}

void TMainWindow::ListViewMouseDown(Qt::MouseButton button, QPoint pos) {
  if (button == Qt::RightButton) {
    RenameAllowed = true;
    if (ListView->count() > 0)
      ListViewPopupMenu->popup(ListView->viewport()->mapToGlobal(pos + QPoint(4, 4)));
    return;
  }
  if (button != Qt::LeftButton) return;
  RenameAllowed = false;
  PlaySelectedFile();
  RWave& wave = Selected.Wave();
  // A file that the extraction would refuse is not offered: its Yes could not be kept.
  if (Selected.FirstClick() && Selected.Channels() > 2 && mainwindow::ExtractionAccepts(wave)) {
    const bool yes =
        platform::Messages().AskYesNo("Multichannel-Wavefile:" + wave.FileName + "\r" +
                                          "Möchten Sie diese Datei in einzelne Spuren zerlegen?",
                                      "Bestätigen");
    if (yes && !mainwindow::LongEditRunning())
      RunEdit(QStringLiteral("Die Spuren werden in einzelne Dateien geschrieben …"),
              [&wave](const wavefile::EditProgress& progress) {
                return WFextractClosedMultichannelFileToMono(wave, progress);
              });
  }
  Selected.NoteClick();
}

bool TMainWindow::ListViewEditing() const {
  return RenameAllowed;
}

void TMainWindow::RenameClick() {
  QListWidgetItem* item = ListView->currentItem();
  if (item && item->isSelected()) ListView->editItem(item);
}

void TMainWindow::ListViewEdited(QListWidgetItem* item, const QString& value) {
  ActionPlayStopExecute();
  const std::string oldPath = PathOf(item);
  const std::string newName = mainwindow::NameWithWavExtension(value.toStdString());
  if (!IsUsableFileName(newName)) {
    platform::Messages().ShowMessage("Der Name \"" + newName +
                                     "\" ist als Dateiname nicht möglich.");
    return;
  }
  const std::string newPath = CurrentFolder + newName;
  if (const int code = platform::RenameFile(oldPath, newPath)) {
    // The item keeps the name that is still on the file.
    platform::Messages().ShowMessage("Die Datei \"" + oldPath + "\" konnte nicht in \"" + newName +
                                     "\" umbenannt werden:\r" + ReasonText(code));
    return;
  }
  if (Selected.Rename(oldPath, newPath)) UpdateStatusBar();
  SetItemFile(item, newName);
  ListView->FitColumnsToNames();
}

bool TMainWindow::ListViewKeyDown(int key) {
  if (key == Qt::Key_Delete) {
    ActionDeleteFileExecute();
    return true;
  }
  if (key == Qt::Key_Space) {
    PlaySelectedFile();
    return true;
  }
  // Return (or Enter) on an entry does what a click on it does.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    QListWidgetItem* item = ListView->currentItem();
    if (!item || !item->isSelected()) return false;
    ListViewMouseDown(Qt::LeftButton, ListView->visualItemRect(item).center());
    return true;
  }
  return false;
}

void TMainWindow::ActionDeleteFileExecute() {
  QListWidgetItem* item = ListView->currentItem();
  if (!item || !item->isSelected()) return;
  const std::string path = PathOf(item);
  if (!platform::Messages().AskYesNo("Die Datei \"" + path + "\" in den Papierkorb verschieben?",
                                     "Löschen"))
    return;
  ActionPlayStopExecute();  // a playing file is held open by the sound service
  // The desktop's home trash, made when missing; a file that cannot go there stays listed.
  const platform::TrashResult trashed = platform::MoveToTrash(path);
  if (trashed.code != 0) {
    platform::Messages().ShowMessage("Die Datei \"" + path +
                                     "\" konnte nicht in den Papierkorb verschoben werden:\r" +
                                     trashed.reason);
    return;
  }
  // The record lets go of the file: nothing of it may be drawn or played any more.
  if (path == Selected.CurrentFile()) {
    Selected.Forget();
    ShowOverview();
  }
  ListView->selectionModel()->blockSignals(true);
  delete ListView->takeItem(ListView->row(item));
  ListView->clearSelection();
  ListView->selectionModel()->blockSignals(false);
  RefreshFileState();
  PaintBox->update();
}

void TMainWindow::BEXTbuttonClick() {
  if (Selected.Empty() || !fileHasBext_) return;
  // Written in the character set the field had, where the text allows it.
  const std::string previous = wavefile::ChainBextDescription(Selected.Wave().ChunkChain);
  const std::string text = wavefile::BextTextBytes(BEXTmemo->toPlainText().toStdString(), previous);
  if (text.size() > wavefile::kBextDescriptionBytes) {
    platform::Messages().ShowMessage("Die Beschreibung ist " + std::to_string(text.size()) +
                                     " Bytes lang; eine BWF-Beschreibung fasst höchstens " +
                                     std::to_string(wavefile::kBextDescriptionBytes) + " Bytes.");
    return;
  }
  ActionPlayStopExecute();
  const wavefile::BextWriteOutcome outcome = wavefile::WriteBextDescription(Selected.Wave(), text);
  if (outcome.result == wavefile::BextWriteResult::NotRead) {
    // Changed on disk and no longer readable: the reader has said why; show what is left.
    ShowSelectedFile(outcome.ioCode);
    return;
  }
  if (outcome.result == wavefile::BextWriteResult::IoError) {
    platform::Messages().ShowMessage("Die BWF-Beschreibung konnte nicht gespeichert werden:\r" +
                                     ReasonText(outcome.ioCode));
    return;
  }
  if (outcome.result == wavefile::BextWriteResult::NoBextChunk) {
    platform::Messages().ShowMessage(
        "Die BWF-Beschreibung konnte nicht gespeichert werden:\r"
        "die Datei hat keinen vollständigen \"bext\"-Chunk.");
    return;
  }
  // Read the file again, so that the memo, the record and the view show what is on disk.
  ShowSelectedFile(Selected.Reload());
}
