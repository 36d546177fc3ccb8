// TPropertiesWin: creation with the whole report, the overview page, closing, and the
// single-instance opening.
#include "properties/properties_win.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "properties/anchored_page.h"
#include "properties/report_texts_qt.h"
#include "wavefile/complete_check.h"
#include "wavefile/rwave.h"

// Builds the window once from a report of the record, then only displays it. The constructor lays
// out the tabs and the button panel, and FormCreate turns the report into chunk pages and the
// overview. ShowPropertiesWin keeps at most one window reachable through this pointer, which
// closing or destroying that window empties again.
TPropertiesWin* PropertiesWin = nullptr;

namespace {

constexpr QSize kClientSize(579, 520);
constexpr QSize kOverviewPageSize(571, 456);
constexpr int kPanelHeight = 36;

QLabel* OverviewLabel(AnchoredPage* page, const char* name, QPoint at, const std::string& text,
                      bool bold) {
  auto* label = new QLabel(ReportText(text));
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  // Measured only now, because bold text needs a wider label than the plain font does.
  page->Place(label, QRect(at, label->sizeHint()));
  return label;
}

}  // namespace

TPropertiesWin::TPropertiesWin(RWave& wave, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("PropertiesWin");
  setWindowTitle("PropertiesWindow");
  // Closing deletes the window, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  // An open report must not keep the program running once the main window is closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  QFont uiFont = QApplication::font();
  uiFont.setPixelSize(12);
  setFont(uiFont);
  resize(kClientSize);
  setMinimumSize(300, 150);

  PageControl1 = new QTabWidget;
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new AnchoredPage(kOverviewPageSize);
  TabSheet1->setObjectName("TabSheet1");
  PageControl1->addTab(TabSheet1, "Overview");

  PanelBottom = new AnchoredPage(QSize(kClientSize.width(), kPanelHeight));
  PanelBottom->setObjectName("PanelBottom");
  PanelBottom->setFixedHeight(kPanelHeight);
  OkButton = new QPushButton("OK");
  OkButton->setObjectName("OkButton");
  OkButton->setFlat(true);
  PanelBottom->Place(OkButton, QRect(256, 8, 81, 22), Qt::TopEdge);
  connect(OkButton, &QPushButton::clicked, this, &TPropertiesWin::OkButtonClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PageControl1);
  layout->addWidget(PanelBottom);
  // Escape closes the report as it closes a dialog, from whichever page or field has focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  // Comes last because it adds pages to PageControl1 and fills TabSheet1, which must exist by
  // then.
  FormCreate(wave);
}

TPropertiesWin::~TPropertiesWin() {
  FormClose();
}

void TPropertiesWin::FormCreate(RWave& wave) {
  properties::PropertiesReport report = properties::BuildPropertiesReport(wave);
  // The report carries a count only if the chain holds a cue chunk; otherwise the record keeps the
  // count it had.
  if (report.cuePointCount) wave.CuePointCount = *report.cuePointCount;
  // A file that an edit cut short is no healthy file: the overview says so first.
  if (const auto backup = WholeBackupOfIncompleteFile(wave.FileName))
    report.overview.summary =
        "Die Datei ist " + IncompleteBesideBackupText(*backup) + ".\r\r" + report.overview.summary;
  setWindowTitle(ReportText(report.overview.caption));
  // AddChunkPage moves the grids out of the report's pages, so each page can be shown only once;
  // the report itself ends with this function.
  for (properties::ChunkPage& chunk : report.pages) AddChunkPage(chunk);
  ShowOverview(report.overview);
  PageControl1->setCurrentWidget(TabSheet1);
}

void TPropertiesWin::ShowOverview(const properties::OverviewTexts& texts) {
  Edit1 = new QLineEdit(ReportText(texts.fileName));
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  Edit1->setCursorPosition(0);
  TabSheet1->Place(Edit1, QRect(8, 8, 553, 21), Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge);
  Label1 = OverviewLabel(TabSheet1, "Label1", {8, 34}, texts.channelsAndBits, true);
  Label2 = OverviewLabel(TabSheet1, "Label2", {8, 56}, texts.samplingRate, true);
  Label3 = OverviewLabel(TabSheet1, "Label3", {8, 80}, texts.extension, false);
  Label4 = OverviewLabel(TabSheet1, "Label4", {248, 80}, texts.formatTag, false);

  Memo1 = new QPlainTextEdit(MemoText(texts.summary));
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Light));
  Memo1->setPalette(palette);
  TabSheet1->Place(Memo1, QRect(8, 104, 553, 325),
                   Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
}

void TPropertiesWin::OkButtonClick() {
  close();
}

// Deletion after a close is deferred, so the pointer is emptied here already: a ShowPropertiesWin
// call in between opens a new window instead of reviving the closing one.
void TPropertiesWin::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TPropertiesWin::FormClose() {
  // Runs on close and again in the destructor. By the second time a newer window may be
  // registered, and the comparison keeps the old one from clearing its pointer.
  if (PropertiesWin == this) PropertiesWin = nullptr;
}

TPropertiesWin* ShowPropertiesWin(RWave& wave) {
  if (!PropertiesWin) {
    // The pointer is set only after the constructor returns, so it is still null while the report
    // is built. Here alone is `wave` used; an open window ignores it.
    PropertiesWin = new TPropertiesWin(wave);
    PropertiesWin->show();
    return PropertiesWin;
  }
  // Clears just the minimized bit, so a window that was maximized before comes back maximized.
  PropertiesWin->setWindowState(PropertiesWin->windowState() & ~Qt::WindowMinimized);
  PropertiesWin->show();
  PropertiesWin->raise();
  PropertiesWin->activateWindow();
  return PropertiesWin;
}
