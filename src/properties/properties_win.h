// TPropertiesWin: the non-modal window that reports the format of the loaded file and
// every chunk of its chain, one page per chunk, from a report built once at creation.
#pragma once

#include <QWidget>

struct RWave;

class TPropertiesWin : public QWidget {
  Q_OBJECT

 public:
  // Builds the whole report from `wave` now; of the record it writes only CuePointCount.
  explicit TPropertiesWin(RWave& wave, QWidget* parent = nullptr);
  ~TPropertiesWin() override;
};

// The one properties window while it is open; it empties this and deletes itself on close.
extern TPropertiesWin* PropertiesWin;
