// TMainWindow: the drive tree, the file list with its description panel, the waveform
// view, the playback buttons and the status bar. Its member functions live in one file
// per concern: start-up and menus, layout, drive tree, file list, waveform view, playback.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/long_edit.h"
#include "mainwindow/selected_file.h"

class QAction;
class QColor;
class QComboBox;
class QLabel;
class QListWidgetItem;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mainwindow {
class OverviewJob;
class OverviewStrip;
class WaveListWidget;
}  // namespace mainwindow

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  // Where the Info box finds the contact address: QSettings(organization, application).
  static constexpr const char* kSettingsOrganization = "Sonivue";
  static constexpr const char* kSettingsApplication = "Sonivue";
  static constexpr const char* kContactMailKey = "Kontakt/EMail";

  // Item data of the tree's nodes: the image and the image shown while selected.
  static constexpr int kImageRole = Qt::UserRole + 1;
  static constexpr int kSelectedImageRole = Qt::UserRole + 2;
  // Item data of the list's items: the image number, and the file's name as the folder
  // holds it (the caption is only what the list shows of it).
  static constexpr int kListImageRole = Qt::UserRole + 1;
  static constexpr int kListFileNameRole = Qt::UserRole + 2;

  // --- Controls, named as the user and the tests know them (each has that object name).
  QWidget* PanelButtons = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* PlayAllButton = nullptr;
  QToolButton* StopButton = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QToolButton* GeneratorButton = nullptr;
  QToolButton* SQButton = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* PanelLeft = nullptr;
  QSplitter* Splitter2 = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  mainwindow::WaveListWidget* ListView = nullptr;
  QWidget* PanelRight = nullptr;
  QSplitter* Splitter3 = nullptr;
  QWidget* PanelSubTop = nullptr;
  QSplitter* Splitter4 = nullptr;
  // The whole file at a glance, left of the description panel.
  mainwindow::OverviewStrip* Overview = nullptr;
  QWidget* PanelBWF = nullptr;
  QPushButton* BEXTbutton = nullptr;
  QPlainTextEdit* BEXTmemo = nullptr;
  QWidget* PaintBox = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QStatusBar* MyStatusBar = nullptr;
  std::array<QLabel*, 6> StatusPanels{};
  QMenu* ListViewPopupMenu = nullptr;
  QMenu* TreeViewPopupMenu = nullptr;
  QAction* MenuDebug = nullptr;
  QTimer* Timer1 = nullptr;

  QAction* ActionDeleteFile = nullptr;
  QAction* ActionPlayAll = nullptr;
  QAction* ActionPlayStop = nullptr;
  QAction* ActionShowFileList = nullptr;
  QAction* ActionShowFileProperties = nullptr;
  QAction* ActionSendMail = nullptr;
  QAction* ActionOpenRecordWindow = nullptr;

  // --- Start-up, menus and the other windows.
  void FormCreate();
  void FormShow();
  void FormClose();
  // Sees every key of the window before the focused control; never consumes it.
  void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void GlobalExceptionHandler(const std::string& message);
  void MenuBeendenClick();
  void MenuDebugClick();
  void SubMenuInfoClick();
  void SubMenuHelpClick();
  void ActionOpenRecordWindowExecute();
  void GeneratorButtonClick();
  void ActionShowFilePropertiesExecute();
  void ActionShowFileListExecute();
  void ActionSendMailExecute();
  void CheckCurrentFile();
  void UpdateStatusBar();
  void RefreshFileState();

  // --- Drive and folder tree.
  void FillDriveList();
  std::string NodePath(const QTreeWidgetItem* node) const;
  void MarkExpandable(QTreeWidgetItem* node);
  void AddSubfolders(QTreeWidgetItem* node);
  void TreeView1Change(QTreeWidgetItem* node);
  void TreeView1Expanding(QTreeWidgetItem* node);
  void TreeView1GetSelectedIndex(QTreeWidgetItem* node);

  // --- File list.
  void ListViewSelectItem(QListWidgetItem* item, bool selected);
  void ListViewMouseDown(Qt::MouseButton button, QPoint pos);
  bool ListViewEditing() const;
  void ListViewEdited(QListWidgetItem* item, const QString& value);
  void RenameClick();
  // True when the key was handled here.
  bool ListViewKeyDown(int key);
  void ActionDeleteFileExecute();
  void BEXTbuttonClick();

  // --- Waveform view.
  void PaintBoxPaint(QPainter& painter);
  void UpdateScrollRange();
  // The view is now PaintBox's width: its page holds as many frames, from the frame shown
  // first before.
  void PaintBoxResized(int oldWidth);
  void ScrollBar1Scroll(int action);
  // Paging by keys while the view has the focus; true when the key was one of them.
  bool PaintBoxKeyDown(int key);
  // Shift with the left button plays the file from the frame under the mouse.
  void PaintBoxMouseDown(Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers shift = {});
  void PaintBoxMouseMove(QPoint pos);
  void PaintBoxMouseUp(Qt::MouseButton button, QPoint pos);

  // --- Playback and the view toggles.
  void PlaySelectedFile();
  // As PlaySelectedFile, from sample frame `frame` on.
  void PlaySelectedFileFrom(std::uint64_t frame);
  void ActionPlayAllExecute();
  void ActionPlayStopExecute();
  void SQButtonClick();
  void SpeedButton1Click();
  void stripSilencevornehinten1Click();

  // --- State, for the other windows and the tests.
  const mainwindow::SelectedFile& selectedFile() const { return Selected; }
  const std::string& currentFile() const { return Selected.CurrentFile(); }
  const std::string& currentFolder() const { return CurrentFolder; }
  bool playAllRunning() const { return PlayAllRunning; }
  bool stopRequested() const { return StopRequested; }
  bool squareRootView() const { return SquareRootView; }
  bool editMode() const { return EditMode; }
  bool isStereo() const { return Selected.IsStereo(); }
  bool renameAllowed() const { return RenameAllowed; }
  int scrollPos() const { return ScrollPos; }
  QRect cursorRect() const { return CursorRect; }
  // The overview of the selected file is drawn to its end.
  bool overviewComplete() const;
  bool mouseIsDown() const { return MouseIsDown; }
  // The column of the page view where the play position line stands; nothing while the
  // selected file does not play or its position is on another page.
  std::optional<int> playLineColumn() const { return playLineColumn_; }
  static QColor PlayLineColour();

 signals:
  // The window has closed: the program ends, whatever other windows are still open.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void BuildButtonPanel();
  void BuildLeftPanel();
  void BuildRightPanel();
  void BuildStatusBar();
  void BuildActionsAndMenus();
  void ConnectHandlers();
  // The window's size, position and splitter positions, kept from one run to the next in
  // the desktop's config folder.
  std::vector<QSplitter*> KeptSplitters() const;
  void RestoreWindowState();
  void SaveWindowState() const;
  void SetStatusPanel(int index, const std::string& text);
  void ForgetVanishedFile();
  // Shows the selected file as it was just read (by a selection or again after an edit):
  // its description, the view at its first page, the status bar.
  void ShowSelectedFile(int readResult);
  void SetDescriptionPanelWidth(int width);
  void ShowDescriptionOf(const RWave& wave);
  void ClearFileList();
  void FillFileList();
  // The path of the file that a list item stands for.
  std::string PathOf(const QListWidgetItem* item) const;
  // The same file as a path of this computer, for other programs; empty when it has none.
  QString NativePathOf(const QListWidgetItem* item) const;
  void SelectListItemOf(const std::string& path);

  // The play position line: which file plays from which frame since when; the line is
  // moved by a timer while the sound lasts.
  void NotePlayStart(const std::string& path, std::uint64_t frame);
  void ForgetPlayStart();
  std::optional<std::uint64_t> PlayingFrame() const;
  // Places the line where the sound is now, repainting the columns it leaves and enters.
  void UpdatePlayLine();
  void PlayFromColumn(int x);

  // The overview strip: its envelope follows the selected file, its marker the page.
  void ConnectOverview();
  void ShowOverview();
  void OverviewTick();
  void ShowPageAtFrame(std::uint64_t frame);
  void MarkShownPage();

  // Runs a long edit of the selected file's record on a worker (see RunLongEdit); the page
  // view shows the page as it was meanwhile, since the record is the worker's until it ends.
  int RunEdit(const QString& label, const mainwindow::LongEdit& edit);
  std::optional<QPixmap> frozenView_;

  // The selected file: its path, the path of the last left click, its record and facts.
  mainwindow::SelectedFile Selected;
  bool PlayAllRunning = false;
  bool StopRequested = false;
  QRect CursorRect;
  QRect NextCursorRect;
  bool MouseIsDown = false;
  int ScrollPos = 0;
  bool SquareRootView = false;
  bool EditMode = false;
  bool RenameAllowed = false;
  std::string CurrentFolder;

  struct PlayStart {
    std::string path;
    std::uint64_t frame = 0;
  };
  std::optional<PlayStart> playStart_;
  QElapsedTimer playClock_;
  QTimer* playLineTimer_ = nullptr;
  std::optional<int> playLineColumn_;
  // The left button went down with Shift and played: its release splits nothing.
  bool pressPlayed_ = false;

  std::unique_ptr<mainwindow::OverviewJob> overviewJob_;
  QTimer* overviewTimer_ = nullptr;
  QElapsedTimer overviewClock_;

  bool shownOnce_ = false;
  // The description as it was read, to tell an unsaved edit from the saved text.
  QString savedDescription_;
  bool fileHasBext_ = false;
  // The file whose paint failed and was reported: each later paint would fail alike.
  std::string paintFailureReportedFor_;
};
