// The main window's controls, laid out as designed: button bar on top, tree and file list
// on the left, description panel and waveform view on the right, six-panel status bar.
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "mainwindow/main_window.h"
#include "mainwindow/overview_strip.h"
#include "mainwindow/tree_icons.h"
#include "mainwindow/wave_list_widget.h"

namespace {

// Builds the window's widget tree once, during construction, and keeps its geometry and splitter
// positions between runs. BuildLayout creates the button panel, the main splitter with its two
// sides, the status bar, the menus and an idle timer, and stores them in members that the handlers
// use later. Both side panels take Splitter1 as their parent, so it has to exist before they are
// built. RestoreWindowState runs as the constructor's last step, when the four kept splitters
// exist, and SaveWindowState writes the same settings keys when the window closes.
constexpr int kStatusPanelWidths[6] = {40, 45, 60, 460, 88, 50};
// Placeholders that stand in the panels until SetStatusPanel writes the first real text.
const char* const kStatusDesignTexts[6] = {"One", "Two", "Three", "Four", "Five", "Six"};

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression. The names also matter at run time: those of the kept splitters become part of their
// settings keys.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The geometry is in the parent's coordinates and is final, because the button panel has no layout
// that would move or size the button.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption,
                         const QRect& geometry) {
  auto* button = Named(new QToolButton(parent), name);
  button->setText(caption);
  button->setAutoRaise(true);
  button->setGeometry(geometry);
  return button;
}

void ColourSplitterHandle(QSplitter* splitter) {
  splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: aqua; }"));
}

// The square-root button's picture: a root sign, since the button has no caption.
QIcon SquareRootGlyph() {
  QPixmap pixmap(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before the sign is drawn.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawPolyline(QPolygon({QPoint(1, 9), QPoint(4, 14), QPoint(8, 2), QPoint(15, 2)}));
  return QIcon(pixmap);
}

}  // namespace

void TMainWindow::BuildLayout() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Sonivue"));
  setMinimumSize(310, 180);
  resize(700, 513);
  // The font is set before any control exists: BuildButtonPanel measures a caption with it, and a
  // later change would leave that button at the old width.
  QFont font = this->font();
  font.setPixelSize(12);
  setFont(font);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildButtonPanel();
  column->addWidget(PanelButtons);

  Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
  Splitter1->setHandleWidth(4);
  ColourSplitterHandle(Splitter1);
  BuildLeftPanel();
  BuildRightPanel();
  Splitter1->addWidget(PanelLeft);
  Splitter1->addWidget(PanelRight);
  // Only the right side takes part in a resize. The sizes below fill the designed width, 270 + 426
  // + 4 for the handle = 700; widening the window to 800 leaves the left at 270 and gives the
  // right 526.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({270, 426});
  Splitter1->setCollapsible(0, false);
  Splitter1->setCollapsible(1, false);
  column->addWidget(Splitter1, 1);
  setCentralWidget(central);

  BuildStatusBar();
  BuildActionsAndMenus();
  // Only prepared here; FormShow starts it when the window is shown for the first time.
  Timer1 = Named(new QTimer(this), "Timer1");
  Timer1->setInterval(1500);
}

namespace {

// Where the window's size, position and splitters are kept between runs.
const char* const kGeometryKey = "Hauptfenster/Geometrie";
// The splitter's object name is appended, which gives keys such as "Hauptfenster/Splitter1".
// Renaming a splitter therefore loses its stored position.
const char* const kSplitterKeyPrefix = "Hauptfenster/";

}  // namespace

// Saving and restoring both go through this list, so a splitter added here is kept without further
// code. It needs a unique object name, or two splitters would share one key.
std::vector<QSplitter*> TMainWindow::KeptSplitters() const {
  return {Splitter1, Splitter2, Splitter3, Splitter4};
}

// The window's geometry comes first, so that the splitter positions are applied to the restored
// window size and not to the designed one.
void TMainWindow::RestoreWindowState() {
  const QSettings settings(kSettingsOrganization, kSettingsApplication);
  // A first run, or settings of another version that do not fit, keep the designed layout.
  restoreGeometry(settings.value(kGeometryKey).toByteArray());
  for (QSplitter* splitter : KeptSplitters())
    splitter->restoreState(
        settings.value(kSplitterKeyPrefix + splitter->objectName()).toByteArray());
}

// Called by closeEvent before anything else, while the window still has the size and position the
// user gave it.
void TMainWindow::SaveWindowState() const {
  QSettings settings(kSettingsOrganization, kSettingsApplication);
  settings.setValue(kGeometryKey, saveGeometry());
  for (QSplitter* splitter : KeptSplitters())
    settings.setValue(kSplitterKeyPrefix + splitter->objectName(), splitter->saveState());
}

void TMainWindow::BuildButtonPanel() {
  PanelButtons = Named(new QWidget(this), "PanelButtons");
  // One pixel higher than the tallest control in it, BitBtn1 with 25.
  PanelButtons->setFixedHeight(26);
  ComboBox1 = Named(new QComboBox(PanelButtons), "ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(1, 1, 185, 21);
  PlayAllButton = SpeedButton(PanelButtons, "PlayAllButton", "PlayAll", {190, 1, 57, 22});
  StopButton = SpeedButton(PanelButtons, "StopButton", "Stop", {254, 1, 49, 22});
  BitBtn1 = Named(new QPushButton(QStringLiteral("."), PanelButtons), "BitBtn1");
  // The wave file icon is the fallback for desktops whose icon theme has no "media-record".
  BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("media-record"), mainwindow::WaveFileIcon()));
  BitBtn1->setToolTip(QStringLiteral("Aufnahme"));
  BitBtn1->setGeometry(318, 0, 25, 25);
  GeneratorButton = SpeedButton(PanelButtons, "GeneratorButton", "Testton ", {354, 1, 47, 22});
  SQButton = SpeedButton(PanelButtons, "SQButton", QString(), {422, 1, 23, 22});
  SQButton->setIcon(SquareRootGlyph());
  SQButton->setCheckable(true);
  SpeedButton1 = SpeedButton(PanelButtons, "SpeedButton1", "EDIT", {454, 1, 57, 22});
  SpeedButton1->setCheckable(true);
  SpeedButton2 =
      SpeedButton(PanelButtons, "SpeedButton2", "Datei-Eigenschaften", {522, 1, 105, 22});
  // The desktop's font may be wider than the designed one: the last caption must not be cut.
  SpeedButton2->resize(std::max(105, SpeedButton2->sizeHint().width()), 22);
}

void TMainWindow::BuildLeftPanel() {
  PanelLeft = Named(new QWidget(Splitter1), "PanelLeft");
  PanelLeft->setMinimumWidth(20);
  auto* layout = new QVBoxLayout(PanelLeft);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter2 = Named(new QSplitter(Qt::Vertical, PanelLeft), "Splitter2");
  Splitter2->setHandleWidth(4);
  layout->addWidget(Splitter2);

  TreeView1 = Named(new QTreeWidget(Splitter2), "TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setIndentation(19);
  TreeView1->setRootIsDecorated(true);
  TreeView1->setUniformRowHeights(true);
  // Makes the tree emit customContextMenuRequested, which ConnectHandlers answers with
  // TreeViewPopupMenu.
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

  ListView = Named(new mainwindow::WaveListWidget(Splitter2), "ListView");
  ListView->setViewMode(QListView::ListMode);
  ListView->setFlow(QListView::TopToBottom);
  // Rows fill a column from top to bottom and then go on in the next one. With the Adjust mode
  // below, the columns are laid out again whenever the list is resized.
  ListView->setWrapping(true);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setUniformItemSizes(true);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  ListView->setIconSize(QSize(16, 16));
  // Right clicks then arrive as ordinary mouse presses and are never turned into a context menu
  // event or passed on to the parent.
  ListView->setContextMenuPolicy(Qt::PreventContextMenu);

  // Adding the widgets explicitly fixes their order: tree at index 0, list at index 1, which is
  // also the order of the sizes below.
  Splitter2->addWidget(TreeView1);
  Splitter2->addWidget(ListView);
  Splitter2->setSizes({251, 200});
}

void TMainWindow::BuildRightPanel() {
  PanelRight = Named(new QWidget(Splitter1), "PanelRight");
  PanelRight->setMinimumWidth(50);
  PanelRight->setAutoFillBackground(true);
  QPalette rightPalette = PanelRight->palette();
  // The background takes the palette's colour for inactive placeholder text, so it follows the
  // desktop's colours. It shows only because the panel fills its own background; a plain child
  // widget would leave it unpainted.
  rightPalette.setColor(QPalette::Window,
                        rightPalette.color(QPalette::Inactive, QPalette::PlaceholderText));
  PanelRight->setPalette(rightPalette);
  auto* layout = new QVBoxLayout(PanelRight);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Splitter3 = Named(new QSplitter(Qt::Vertical, PanelRight), "Splitter3");
  Splitter3->setHandleWidth(3);
  ColourSplitterHandle(Splitter3);

  PanelSubTop = Named(new QWidget(Splitter3), "PanelSubTop");
  auto* subTopLayout = new QHBoxLayout(PanelSubTop);
  subTopLayout->setContentsMargins(0, 0, 0, 0);
  Splitter4 = Named(new QSplitter(Qt::Horizontal, PanelSubTop), "Splitter4");
  Splitter4->setHandleWidth(5);
  ColourSplitterHandle(Splitter4);
  subTopLayout->addWidget(Splitter4);
  Overview = Named(new mainwindow::OverviewStrip(Splitter4), "Overview");
  PanelBWF = Named(new QWidget(Splitter4), "PanelBWF");
  auto* bwfLayout = new QVBoxLayout(PanelBWF);
  bwfLayout->setContentsMargins(0, 0, 0, 0);
  bwfLayout->setSpacing(0);
  BEXTbutton =
      Named(new QPushButton(QStringLiteral("BWF-Beschreibung speichern"), PanelBWF), "BEXTbutton");
  BEXTbutton->setFixedHeight(25);
  // Stays disabled until the memo's textChanged handler finds a description that differs from the
  // saved one.
  BEXTbutton->setEnabled(false);
  BEXTmemo = Named(new QPlainTextEdit(PanelBWF), "BEXTmemo");
  // No handler is connected to the memo yet, so this text does not count as an edit.
  BEXTmemo->setPlainText(QStringLiteral("(Keine BWF-Datei)"));
  // Narrower than a scroll bar (the panel is 10 wide for files without description), a
  // wrapping memo whose bar comes and goes would re-layout itself for ever.
  BEXTmemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  bwfLayout->addWidget(BEXTbutton);
  bwfLayout->addWidget(BEXTmemo, 1);
  Splitter4->addWidget(Overview);
  Splitter4->addWidget(PanelBWF);
  // Extra width goes to the overview strip; the description panel keeps its width and can be
  // dragged down to 10 pixels, but not closed.
  Splitter4->setStretchFactor(0, 1);
  Splitter4->setStretchFactor(1, 0);
  Splitter4->setCollapsible(1, false);
  PanelBWF->setMinimumWidth(10);

  PaintBox = Named(new QWidget(Splitter3), "PaintBox");
  PaintBox->setAutoFillBackground(true);
  // Qt does not clear the background before a paint, so the painting code must cover the whole
  // exposed area. PaintBox is a plain widget: eventFilter catches its paint event and calls
  // PaintBoxPaint.
  PaintBox->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, mouse moves would reach PaintBoxMouseMove only while a button is held.
  PaintBox->setMouseTracking(true);
  PaintBox->setCursor(Qt::ArrowCursor);
  // Takes the keys that page through the file; its events reach the window through the
  // application-wide filter of the key preview.
  PaintBox->setFocusPolicy(Qt::StrongFocus);
  Splitter3->addWidget(PanelSubTop);
  Splitter3->addWidget(PaintBox);
  Splitter3->setStretchFactor(0, 0);
  Splitter3->setStretchFactor(1, 1);
  Splitter3->setSizes({50, 400});

  ScrollBar1 = Named(new QScrollBar(Qt::Horizontal, PanelRight), "ScrollBar1");
  ScrollBar1->setFixedHeight(16);
  // An empty range leaves nothing to scroll as long as no file has set one.
  ScrollBar1->setRange(0, 0);
  ScrollBar1->setFocusPolicy(Qt::NoFocus);  // a click on it gives the view the focus
  // The scroll bar is placed below the splitter, not in it, so it keeps its height and no handle
  // appears above it.
  layout->addWidget(Splitter3, 1);
  layout->addWidget(ScrollBar1);
}

void TMainWindow::BuildStatusBar() {
  MyStatusBar = Named(new QStatusBar(this), "MyStatusBar");
  MyStatusBar->setFixedHeight(23);
  MyStatusBar->setSizeGripEnabled(true);
  // The loop index is also the index SetStatusPanel uses, so the order of the panels must not
  // change: UpdateStatusBar fills 0 to 4 for a selected file, and playback reports in 5.
  for (int i = 0; i < 6; ++i) {
    auto* panel = new QLabel(QString::fromLatin1(kStatusDesignTexts[i]), MyStatusBar);
    panel->setObjectName(QStringLiteral("MyStatusBarPanel%1").arg(i));
    // A minimum, not a fixed width, so a longer text can widen its panel.
    panel->setMinimumWidth(kStatusPanelWidths[i]);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // Only the last panel stretches and takes the width the others leave over.
    MyStatusBar->addWidget(panel, i == 5 ? 1 : 0);
    StatusPanels[i] = panel;
  }
  setStatusBar(MyStatusBar);
}
