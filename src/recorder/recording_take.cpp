// Starting and stopping a take. The file is made before Recording is set and closed
// after it was cleared, with the passes held for the change: a pass never meets a
// half-made or a closed file.
#include "recorder/recording_take.h"

#include "recorder/data_handler.h"
#include "recorder/rec_state.h"
#include "recorder/recording_file.h"

int WRstartRecording() {
  if (!RecState.InputOpen) return recorder::kErrNoInputOpen;
  // Checked before the counter is cleared: a refused start must not spoil the lengths of
  // the take that runs.
  if (RecState.Recording) return recorder::kErrRecordingActive;
  if (!WFcreateFile(RecFile)) return recorder::kErrCreateFile;
  const auto passes = recorder::Handler.HoldPasses();
  BlocksWritten = 0;
  recorder::BlocksNotWritten = 0;
  RecState.Recording = true;
  return 0;
}

int WRstopRecording() {
  std::uint32_t blocks = 0;
  {
    // Waits for a pass under way: after this, no block write touches the file.
    const auto passes = recorder::Handler.HoldPasses();
    if (!RecState.Recording) return recorder::kErrInputNotActive;
    RecState.Recording = false;
    blocks = BlocksWritten;
  }
  recorder::CloseRecordingFile(blocks);
  return 0;
}
