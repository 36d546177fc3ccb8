// The file list: selecting a file reads it, a left click plays it, a right click opens
// the list's menu; renaming, moving to the trash, and saving the BWF description.
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include "mainwindow/extraction_offer.h"
#include "mainwindow/global_wave.h"
#include "mainwindow/main_window.h"
#include "mainwindow/rename_rules.h"
#include "mainwindow/text_info_win.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "platform/file_ops.h"
#include "platform/message_sink.h"
#include "sound/sound_service.h"
#include "wavefile/bext_description.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/extract.h"
#include "wavefile/reader.h"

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

}  // namespace

void TMainWindow::ListViewSelectItem(QListWidgetItem* item, bool selected) {
  if (selected && item && sound::Sound().OutputDeviceCount() > 0 && ListView->count() > 0) {
    CurrentFile = CurrentFolder + item->text().toStdString();
    RWave& wave = GlobalWave();
    // Names that differ only in case are different files here.
    const bool isNew = wave.FileName != CurrentFile;
    wave.FileName = CurrentFile;
    if (isNew) {
      CloseFileListText();
      if (ReadWaveFile(wave) == 0) {
        ShowDescriptionOf(wave);
      } else {
        fileHasBext_ = false;
        BEXTbutton->setEnabled(false);
      }
      UpdateScrollRange();
      ScrollBar1->setValue(0);
      ScrollPos = 0;
    }
  }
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
  RWave& wave = GlobalWave();
  // A file that the extraction would refuse is not offered: its Yes could not be kept.
  if (CurrentFile != PreviousFile && wave.Hdr.nChannels > 2 &&
      mainwindow::ExtractionAccepts(wave)) {
    const bool yes =
        platform::Messages().AskYesNo("Multichannel-Wavefile:" + wave.FileName + "\r" +
                                          "Möchten Sie diese Datei in einzelne Spuren zerlegen?",
                                      "Bestätigen");
    if (yes) WFextractClosedMultichannelFileToMono(wave);
  }
  PreviousFile = CurrentFile;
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
  const std::string oldPath = CurrentFolder + item->text().toStdString();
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
  RWave& wave = GlobalWave();
  if (oldPath == CurrentFile) {
    CurrentFile = newPath;
    wave.FileName = CurrentFile;
    UpdateStatusBar();
  }
  if (oldPath == PreviousFile) PreviousFile = newPath;
  wave.f.Assign(wave.FileName);
  item->setText(QString::fromStdString(newName));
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
  return false;
}

void TMainWindow::ActionDeleteFileExecute() {
  QListWidgetItem* item = ListView->currentItem();
  if (!item || !item->isSelected()) return;
  const std::string path = CurrentFolder + item->text().toStdString();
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
  RWave& wave = GlobalWave();
  if (path == CurrentFile || path == wave.FileName) {
    // The record lets go of the file: nothing of it may be drawn or played any more.
    CurrentFile.clear();
    ForgetWaveFile(wave);
  }
  ListView->selectionModel()->blockSignals(true);
  delete ListView->takeItem(ListView->row(item));
  ListView->clearSelection();
  ListView->selectionModel()->blockSignals(false);
  RefreshFileState();
  PaintBox->update();
}

void TMainWindow::BEXTbuttonClick() {
  if (CurrentFile.empty() || !fileHasBext_) return;
  // Written in the character set the field had, where the text allows it.
  const RWave& shown = GlobalWave();
  const std::string previous =
      shown.FileName == CurrentFile ? wavefile::ChainBextDescription(shown.ChunkChain) : "";
  const std::string text = wavefile::BextTextBytes(BEXTmemo->toPlainText().toStdString(), previous);
  if (text.size() > wavefile::kBextDescriptionBytes) {
    platform::Messages().ShowMessage("Die Beschreibung ist " + std::to_string(text.size()) +
                                     " Bytes lang; eine BWF-Beschreibung fasst höchstens " +
                                     std::to_string(wavefile::kBextDescriptionBytes) + " Bytes.");
    return;
  }
  ActionPlayStopExecute();
  const wavefile::BextWriteOutcome outcome = wavefile::WriteBextDescription(CurrentFile, text);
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
  RWave& wave = GlobalWave();
  wave.FileName = CurrentFile;
  if (ReadWaveFile(wave) == 0) ShowDescriptionOf(wave);
  UpdateScrollRange();
  ScrollBar1->setValue(0);
  ScrollPos = 0;
  RefreshFileState();
  PaintBox->update();
}

void TMainWindow::SelectListItemNamed(const QString& name) {
  for (int row = 0; row < ListView->count(); ++row) {
    if (ListView->item(row)->text() != name) continue;
    ListView->setCurrentRow(row);
    ListView->scrollToItem(ListView->item(row));
    return;
  }
}
