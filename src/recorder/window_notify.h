// Device notifications for the recorder window: posted from any thread, handled on the
// window's thread.
#pragma once

#include "recorder/rec_state.h"

class TRecordForm2;

namespace recorder {

class WindowNotifyTarget : public WaveNotifyTarget {
 public:
  explicit WindowNotifyTarget(TRecordForm2* form) : form_(form) {}
  void PostWaveNotify(int message, std::uintptr_t param) override;

 private:
  TRecordForm2* form_;
};

}  // namespace recorder
