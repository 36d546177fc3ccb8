// The chunk pages of the properties window: each places its part of the report at the
// positions of its design. The report holds every text; nothing here reads chunk bytes.
#include <algorithm>

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>

#include "properties/anchored_page.h"
#include "properties/properties_win.h"
#include "properties/report_texts_qt.h"

using properties::ChunkPage;
using properties::PageKind;

namespace {

constexpr QSize kChunkPageSize(569, 295);
constexpr Qt::Edges kAllEdges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges kTopEdges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge;

const std::string& LabelText(const ChunkPage& chunk, std::size_t index) {
  static const std::string none;
  return index < chunk.labels.size() ? chunk.labels[index] : none;
}

const std::string& FieldValue(const ChunkPage& chunk, std::size_t index) {
  static const std::string none;
  return index < chunk.fields.size() ? chunk.fields[index] : none;
}

properties::Grid TakeGrid(std::optional<properties::Grid>& grid) {
  return grid ? std::move(*grid) : properties::Grid(2);
}

// The design's field columns were measured for a narrower face than most desktops use:
// a text that does not fit its room gets a smaller font, down to a size still legible.
void FitFont(QWidget* control, const QString& text, int room) {
  constexpr int kSmallestPixels = 9;
  QFont font = control->font();
  int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  while (pixels > kSmallestPixels && QFontMetrics(font).horizontalAdvance(text) > room)
    font.setPixelSize(--pixels);
  control->setFont(font);
}

void SetColumnWidths(QTableView* view, std::initializer_list<int> widths) {
  int column = 0;
  for (const int width : widths) view->horizontalHeader()->resizeSection(column++, width);
}

// The width that shows every cell of the column whole, from `firstRow` on; of a list of
// millions, the first thousand rows are measured, as many as the opened page shows and more.
int ContentWidth(QTableView* view, int column, int firstRow) {
  constexpr int kMeasuredRows = 1000;
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  option.fontMetrics = QFontMetrics(view->font());
  const QAbstractItemModel* model = view->model();
  int width = 0;
  const int end = std::min(model->rowCount(), firstRow + kMeasuredRows);
  for (int row = firstRow; row < end; ++row)
    width =
        std::max(width, view->itemDelegate()->sizeHint(option, model->index(row, column)).width());
  return width + (view->showGrid() ? 1 : 0);
}

}  // namespace

void TPropertiesWin::AddChunkPage(ChunkPage& chunk) {
  auto* page = new AnchoredPage(kChunkPageSize);
  QString caption = ReportText(chunk.caption);
  PageControl1->addTab(page, caption.replace('&', QStringLiteral("&&")));
  NewChunkEdit(page, 8, 8, page->DesignSize().width() - 18, 0, true, chunk.header);
  switch (chunk.kind) {
    case PageKind::Cue:
      ShowCueChunk(page, chunk);
      break;
    case PageKind::Bext:
      ShowBextChunk(page, chunk);
      break;
    case PageKind::List:
      ShowListChunk(page, chunk);
      break;
    case PageKind::Levl:
      ShowLevlChunk(page, chunk);
      break;
    case PageKind::Fact:
      ShowFactChunk(page, chunk);
      break;
    case PageKind::Ds64:
      ShowDs64Chunk(page, chunk);
      break;
    case PageKind::Other:
      ShowOtherChunk(page, chunk);
      break;
  }
}

void TPropertiesWin::ShowCueChunk(AnchoredPage* page, ChunkPage& chunk) {
  const int height = page->DesignSize().height();
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  QTableView* grid = NewChunkGrid(page, 52, height - 58, TakeGrid(chunk.grid));
  grid->horizontalHeader()->setDefaultSectionSize(74);
  SetColumnWidths(grid, {74, 74, 74, 74, 74, 74, 74});
}

void TPropertiesWin::ShowBextChunk(AnchoredPage* page, ChunkPage& chunk) {
  struct FieldPlace {
    QPoint label;
    QPoint edit;
    int width;
  };
  static constexpr FieldPlace kFields[] = {
      {{8, 275}, {108, 272}, 240},  {{8, 297}, {108, 294}, 240},  {{8, 319}, {108, 316}, 70},
      {{198, 319}, {278, 316}, 70}, {{378, 275}, {488, 272}, 70}, {{378, 297}, {488, 294}, 70},
      {{378, 319}, {488, 316}, 70}, {{8, 341}, {108, 338}, 450},
  };
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  std::size_t index = 0;
  for (const FieldPlace& field : kFields) {
    QLabel* label =
        NewChunkLabel(page, field.label.x(), field.label.y(), LabelText(chunk, index + 1));
    QLineEdit* edit = NewChunkEdit(page, field.edit.x(), field.edit.y(), field.width, 14, false,
                                   FieldValue(chunk, index));
    // An edit 14 high has no room for a frame around its text.
    edit->setFrame(false);
    FitFont(label, label->text(), field.edit.x() - field.label.x() - 4);
    page->Place(label, QRect(field.label, label->sizeHint()));
    FitFont(edit, edit->text(), field.width - 4);
    ++index;
  }
  NewChunkLabel(page, 8, 364, LabelText(chunk, 9));
  if (chunk.grid)
    NewChunkGrid(page, 52, 214, TakeGrid(chunk.grid), kTopEdges);
  else
    NewChunkMemo(page, 52, 214, chunk.memo.value_or(""));
  NewChunkMemo(page, 382, 50, chunk.codingHistory);
}

void TPropertiesWin::ShowListChunk(AnchoredPage* page, ChunkPage& chunk) {
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  const int gridTop = 52;
  const int gridHeight = 164;
  QTableView* grid = NewChunkGrid(page, gridTop, gridHeight, TakeGrid(chunk.grid));
  // The design's widths, widened where a cell would not show whole: cue point numbers and
  // texts are what the page is for. The type row's help text may stay cut.
  const int first = std::max(120 - 20, ContentWidth(grid, 0, 0));
  const int second = std::max(25, ContentWidth(grid, 1, 0));
  const int third =
      std::max(page->DesignSize().width() - first - second - 40, ContentWidth(grid, 2, 1));
  SetColumnWidths(grid, {first, second, third});
  NewChunkMemo(page, gridTop + gridHeight + 5, 70, chunk.memo.value_or(""),
               Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
}

// The header grid keeps its height so that the peak list below it gets the room a larger
// window gives.
void TPropertiesWin::ShowLevlChunk(AnchoredPage* page, ChunkPage& chunk) {
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  NewChunkGrid(page, 52, 214, TakeGrid(chunk.grid), kTopEdges);
  if (chunk.peaks)
    NewChunkGrid(page, 290, page->DesignSize().height() - 296, std::move(*chunk.peaks));
}

// The value grid keeps its height; the chunk's text line below it takes the rest of the page.
void TPropertiesWin::ShowFactChunk(AnchoredPage* page, ChunkPage& chunk) {
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  NewChunkGrid(page, 52, 294, TakeGrid(chunk.grid), kTopEdges);
  NewChunkMemo(page, 352, page->DesignSize().height() - 352, chunk.memo.value_or(""), kAllEdges);
}

// Names left, sizes right; the sizes run to 20 digits.
void TPropertiesWin::ShowDs64Chunk(AnchoredPage* page, ChunkPage& chunk) {
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
  QTableView* grid =
      NewChunkGrid(page, 52, page->DesignSize().height() - 58, TakeGrid(chunk.grid), kAllEdges);
  SetColumnWidths(
      grid, {std::max(120, ContentWidth(grid, 0, 0)), std::max(160, ContentWidth(grid, 1, 0))});
}

void TPropertiesWin::ShowOtherChunk(AnchoredPage* page, ChunkPage& chunk) {
  NewChunkMemo(page, 52, page->DesignSize().height() - 58, chunk.memo.value_or(""), kAllEdges);
  NewChunkLabel(page, 8, 34, LabelText(chunk, 0));
}
