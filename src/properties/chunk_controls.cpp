// The controls that the chunk pages are built from, with the settings they all share.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "properties/anchored_page.h"
#include "properties/grid_model.h"
#include "properties/properties_win.h"
#include "properties/report_texts_qt.h"

namespace {

constexpr int kChunkControlLeft = 8;
constexpr int kChunkControlMargin = 18;  // page width minus control width
constexpr std::size_t kTextShownAtOnce = 64 * 1024;

// Labels, edits and memos of a chunk page stand out on the light button-highlight colour.
void UseHighlightBackground(QWidget* control, QPalette::ColorRole role) {
  QPalette palette = control->palette();
  palette.setColor(role, palette.color(QPalette::Light));
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

}  // namespace

QLabel* TPropertiesWin::NewChunkLabel(AnchoredPage* page, int left, int top,
                                      const std::string& text) {
  auto* label = new QLabel(ReportText(text));
  label->setTextFormat(Qt::PlainText);
  UseHighlightBackground(label, QPalette::Window);
  page->Place(label, QRect(QPoint(left, top), label->sizeHint()));
  return label;
}

QLineEdit* TPropertiesWin::NewChunkEdit(AnchoredPage* page, int left, int top, int width,
                                        int height, bool anchored, const std::string& text) {
  auto* edit = new QLineEdit(ReportText(text));
  // The report shows the file; typing into it would suggest the file could change.
  edit->setReadOnly(true);
  edit->setCursorPosition(0);
  UseHighlightBackground(edit, QPalette::Base);
  if (height == 0) height = edit->sizeHint().height();
  page->Place(edit, QRect(left, top, width, height),
              anchored ? Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge : Qt::TopEdge | Qt::LeftEdge);
  return edit;
}

QPlainTextEdit* TPropertiesWin::NewChunkMemo(AnchoredPage* page, int top, int height,
                                             const std::string& text, Qt::Edges anchors) {
  auto* memo = new QPlainTextEdit;
  // Laying out a hex dump of a large chunk takes a while: it waits until its page is opened,
  // so that the window itself opens at once.
  if (text.size() > kTextShownAtOnce)
    page->WhenFirstShown([memo, shown = MemoText(text)] { memo->setPlainText(shown); });
  else
    memo->setPlainText(MemoText(text));
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  UseHighlightBackground(memo, QPalette::Base);
  page->Place(
      memo, QRect(kChunkControlLeft, top, page->DesignSize().width() - kChunkControlMargin, height),
      anchors);
  return memo;
}

QTableView* TPropertiesWin::NewChunkGrid(AnchoredPage* page, int top, int height,
                                         properties::Grid grid, Qt::Edges anchors) {
  auto* view = new QTableView;
  const bool titled = grid.FixedRows() > 0;
  const int columns = grid.Columns();
  view->setModel(new GridModel(std::move(grid), view));
  QFont font = view->font();
  font.setPointSize(9);
  view->setFont(font);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->verticalHeader()->hide();
  // Fixed rows of one height keep grids of a million peak values quick to scroll.
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(16);
  view->horizontalHeader()->setVisible(titled);
  view->horizontalHeader()->setMinimumSectionSize(1);
  view->horizontalHeader()->setDefaultSectionSize(120);
  if (columns > 1) view->horizontalHeader()->resizeSection(1, width() - 120 - 50);
  page->Place(
      view, QRect(kChunkControlLeft, top, page->DesignSize().width() - kChunkControlMargin, height),
      anchors);
  return view;
}
