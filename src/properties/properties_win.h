// TPropertiesWin: the non-modal window that reports the format of the loaded file and
// every chunk of its chain, one page per chunk, from a report built once at creation.
#pragma once

#include <QWidget>
#include <string>

#include "properties/report.h"

struct RWave;
class AnchoredPage;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

class TPropertiesWin : public QWidget {
  Q_OBJECT

 public:
  // Builds the whole report from `wave` now; of the record it writes only CuePointCount.
  explicit TPropertiesWin(RWave& wave, QWidget* parent = nullptr);
  ~TPropertiesWin() override;

  void OkButtonClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(RWave& wave);
  void FormClose();
  void CreateOverviewPage();
  void ShowOverview(const properties::OverviewTexts& texts);
  void AddChunkPage(properties::ChunkPage& chunk);

  // The page builders, one per chunk kind.
  void ShowCueChunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowBextChunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowListChunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowLevlChunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowFactChunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowDs64Chunk(AnchoredPage* page, properties::ChunkPage& chunk);
  void ShowOtherChunk(AnchoredPage* page, properties::ChunkPage& chunk);

  // The controls of a chunk page, with the settings they all share.
  QLabel* NewChunkLabel(AnchoredPage* page, int left, int top, const std::string& text);
  QLineEdit* NewChunkEdit(AnchoredPage* page, int left, int top, int width, int height,
                          bool anchored, const std::string& text);
  QPlainTextEdit* NewChunkMemo(AnchoredPage* page, int top, int height, const std::string& text,
                               Qt::Edges anchors = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge);
  QTableView* NewChunkGrid(AnchoredPage* page, int top, int height, properties::Grid grid,
                           Qt::Edges anchors = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge |
                                               Qt::BottomEdge);

  QTabWidget* PageControl1 = nullptr;
  AnchoredPage* TabSheet1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  AnchoredPage* PanelBottom = nullptr;
  QPushButton* OkButton = nullptr;
};

// The one properties window while it is open; it empties this and deletes itself on close.
extern TPropertiesWin* PropertiesWin;

// Opens the properties window of `wave`, or brings the open one to the front unchanged:
// its report stays that of the file it was opened for.
TPropertiesWin* ShowPropertiesWin(RWave& wave);
