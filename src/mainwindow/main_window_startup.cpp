// The main window's life: creation, first show, keys it sees first, close, the menu
// entries of its own, the exception box, and the status of the current file.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>

#include "mainwindow/mail_attachment.h"
#include "mainwindow/main_window.h"
#include "mainwindow/overview_job.h"
#include "mainwindow/overview_strip.h"
#include "mainwindow/status_bar_text.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "platform/message_sink.h"
#include "sound/sound_service.h"
#include "wavefile/complete_check.h"
#include "wavefile/debug_mode.h"

namespace {

const char* const kVersionText = "V 1.2.007";
const char* const kVersionDate = "2021-02-14";

const char* const kHelpText =
    "Sonivue zeigt, spielt und bearbeitet unkomprimierte WAVE-Dateien.\r\r"
    "Links Laufwerk und Ordner wählen, dann eine Datei in der Liste: sie wird gelesen, "
    "gezeigt und beim Klick gespielt. Ohne Soundkarte wird sie gezeigt, aber nicht gespielt.\r"
    "PlayAll spielt alle Dateien der Liste nacheinander, Stop beendet die Wiedergabe.\r"
    "Der Streifen über der Wellenform zeigt die ganze Datei, die gezeigte Seite orange "
    "markiert: ein Klick oder Ziehen im Streifen springt dorthin.\r"
    "Umschalt+Klick in den Streifen oder in die Wellenform spielt die Datei ab dieser Stelle; "
    "eine grüne Linie folgt dem Klang.\r"
    "√ zeigt die Amplituden in Wurzel-Skala; EDIT teilt die Datei beim Klick in die "
    "Wellenform in zwei Dateien (Name_1.wav und Name_2.wav).\r"
    "Eine Datei mit mehr als zwei Kanälen bietet beim ersten Klick an, sie in einzelne "
    "Mono-Dateien zu zerlegen.\r\r"
    "Tasten:\r"
    "Strg+M\tStille am Anfang und Ende entfernen (PCM und Gleitkomma, jede Bittiefe; "
    "das Original bleibt als Name_OLD.wav)\r"
    "Strg+D\tDebug-Menü zeigen oder verbergen\r"
    "Esc\tEigenschaften-Fenster oder Dateiliste schließen\r"
    "In der Liste:\r"
    "Leertaste\tausgewählte Datei spielen\r"
    "Eingabe\tausgewählte Datei spielen, wie ein Klick\r"
    "Entf\tDatei in den Papierkorb verschieben\r"
    "Rechtsklick: Löschen, Umbenennen, Eigenschaften\r"
    "In der Wellenform (nach einem Klick in sie oder ihre Bildlaufleiste):\r"
    "← →\teine Seite zurück oder vor\r"
    "Bild↑ Bild↓\tzehn Seiten zurück oder vor\r"
    "Pos1 Ende\tAnfang oder Ende der Datei\r\r"
    "Viele Dateien ohne Fenster bearbeitet das Programm sonivue-batch (report, strip, split, "
    "extract), z. B. \"sonivue-batch strip -r Ordner\". Was es alles kann, zeigt "
    "\"sonivue-batch --help\".";

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
  BuildLayout();
  ConnectHandlers();
  ConnectOverview();
  FormCreate();
  RestoreWindowState();
}

TMainWindow::~TMainWindow() {
  qApp->removeEventFilter(this);
}

void TMainWindow::FormCreate() {
  // The exception handler is the application's (it overrides notify); main() points it here.
  StopRequested = true;
  PlayAllRunning = false;
  setWindowTitle(windowTitle() + "  " + kVersionText + " - " + kVersionDate);
  MouseIsDown = false;
  ScrollBar1->setPageStep(1);
  ScrollBar1->setSingleStep(1);
  PaintBox->setCursor(Qt::ArrowCursor);
  EditMode = false;
  RenameAllowed = false;
  // No file is selected yet: the model was made so, with its sample page and line list.
  // Key preview: the window sees every key before the focused control.
  qApp->installEventFilter(this);
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TMainWindow::FormShow() {
  FillDriveList();
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = TreeView1->topLevelItem(i);
    if (node->text(0).startsWith(QStringLiteral("C:"))) TreeView1->setCurrentItem(node);
  }
  if (sound::Sound().OutputDeviceCount() == 0) {
    platform::Messages().ShowMessage(
        "Hinweis:  es wurde keine Soundkarte in Ihrem System gefunden!\r"
        "Die Dateien werden gelesen und gezeigt, aber nicht gespielt.");
    PlayAllButton->setEnabled(false);
  }
  MenuDebug->setVisible(false);
  Timer1->start();
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  SaveWindowState();
  FormClose();
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

void TMainWindow::FormClose() {
  if (PlayAllRunning) return;  // the running sequence ends its own sound
  try {
    sound::Sound().StopAll();
  } catch (const std::exception&) {
    platform::Messages().ShowMessage("Fehler bei  FormClose!");
  }
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox) {
    switch (event->type()) {
      case QEvent::Paint: {
        if (frozenView_) {
          QPainter(PaintBox).drawPixmap(0, 0, *frozenView_);
          return true;
        }
        // A file deleted by another program shows as gone from the next paint on; the
        // check comes first, so that the paint draws what the model holds then.
        CheckCurrentFile();
        QPainter painter(PaintBox);
        PaintBoxPaint(painter);
        return true;
      }
      case QEvent::Resize:
        PaintBoxResized(static_cast<QResizeEvent*>(event)->oldSize().width());
        break;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PaintBoxMouseDown(mouse->button(), mouse->position().toPoint(), mouse->modifiers());
        return true;
      }
      case QEvent::MouseMove:
        PaintBoxMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PaintBoxMouseUp(mouse->button(), mouse->position().toPoint());
        return true;
      }
      default:
        break;
    }
  }
  // Paging keys belong to the view also after a click on its scroll bar, not to the list,
  // where they would load and play another file.
  if (watched == ScrollBar1 && event->type() == QEvent::MouseButtonPress)
    PaintBox->setFocus(Qt::MouseFocusReason);
  if (event->type() == QEvent::KeyPress) {
    // A key travels from the focused control up to its parents, passing this filter at
    // each step: look at it once, at the control that has the focus.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus ? widget == focus : widget == this;
    if (widget && first && widget->window() == this) {
      auto* key = static_cast<QKeyEvent*>(event);
      FormKeyDown(key->key(), key->modifiers());
      if (widget == PaintBox && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
          PaintBoxKeyDown(key->key()))
        return true;
    }
  }
  return false;
}

void TMainWindow::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_D && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier)
    MenuDebug->setVisible(!MenuDebug->isVisible());
}

void TMainWindow::MenuDebugClick() {
  DebugMode = !DebugMode;
  MenuDebug->setText(DebugMode ? QStringLiteral("Debug") : QStringLiteral("no Debug"));
}

void TMainWindow::GlobalExceptionHandler(const std::string& message) {
  platform::Messages().ErrorBox("Ein Fehler ist aufgetreten.\rBitte beenden Sie diese Anwendung.",
                                message);
}

void TMainWindow::MenuBeendenClick() {
  close();
}

void TMainWindow::SubMenuInfoClick() {
  // The program has no address of its own to give; whoever hands it out sets theirs.
  const QString address =
      QSettings(kSettingsOrganization, kSettingsApplication).value(kContactMailKey).toString();
  const std::string line =
      address.trimmed().isEmpty()
          ? std::string("Sonivue  ") + kVersionText + " - " + kVersionDate
          : "Anregungen und Meinungen bitte an " + address.trimmed().toStdString();
  platform::Messages().InformationBox("\r\r" + line + "\r\r", "Programm-Information");
}

void TMainWindow::SubMenuHelpClick() {
  platform::Messages().InformationBox(kHelpText, "Hilfe");
}

void TMainWindow::ActionSendMailExecute() {
  if (Selected.Empty()) {
    platform::Messages().ShowMessage("Bitte zuerst eine Datei auswählen.");
    return;
  }
  const auto native = platform::ToNativePath(Selected.CurrentFile());
  if (!native) return;
  mainwindow::MailFileAsAttachment(*native);
}

void TMainWindow::CheckCurrentFile() {
  // Nothing of a file that is gone may still be drawn, played or reported.
  if (Selected.ForgetIfGone()) ForgetVanishedFile();
}

void TMainWindow::ForgetVanishedFile() {
  // The check runs as a paint begins too: bring status bar, buttons and list into the same
  // state once the paint is over.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!Selected.Empty()) return;  // another file was chosen meanwhile
        UpdateStatusBar();
        ShowOverview();
        ListView->clearSelection();
      },
      Qt::QueuedConnection);
}

void TMainWindow::UpdateStatusBar() {
  if (Selected.Empty()) {
    for (int i = 0; i < 6; ++i) SetStatusPanel(i, mainwindow::kNoFilePanelText);
  } else {
    auto texts =
        mainwindow::StatusPanelTexts(Selected.Wave(), Selected.CurrentFile(), Selected.IsStereo());
    // What an edit cut short left at the path is no healthy file: the path says where the
    // whole one is.
    if (const auto backup = WholeBackupOfIncompleteFile(Selected.CurrentFile()))
      texts[3] += "  –  " + IncompleteBesideBackupText(*backup);
    for (int i = 0; i < 5; ++i) SetStatusPanel(i, texts[i]);
  }
  const bool haveFile = !Selected.Empty();
  SQButton->setEnabled(haveFile);
  SpeedButton1->setEnabled(haveFile);
  SpeedButton2->setEnabled(haveFile);
  // The menu entries of the properties window follow its button.
  ActionShowFileProperties->setEnabled(haveFile);
  if (!haveFile) BEXTbutton->setEnabled(false);
}

void TMainWindow::RefreshFileState() {
  CheckCurrentFile();
  UpdateStatusBar();
}

void TMainWindow::SetStatusPanel(int index, const std::string& text) {
  StatusPanels[index]->setText(QString::fromStdString(text));
}
