// The checks for a file that is still being written, and their messages.
#include "wavefile/busy_file.h"

#include <string>

#include "platform/message_sink.h"
#include "platform/open_writers.h"
#include "wavefile/changed_file.h"

bool RefuseFileBeingWritten(const RWave& W) {
  // Only the answer Writing refuses; any other state lets the edit go on without a message.
  if (platform::FileWriterState(W.FileName) != platform::WriterState::Writing) return false;
  platform::Messages().ShowMessage(
      "Die Datei  \"" + W.FileName +
      "\"  wird gerade von einem anderen Programm geschrieben (eine Aufnahme oder eine Kopie "
      "läuft noch): sie wird nicht bearbeitet.\rBitte bearbeiten Sie sie, wenn das Programm "
      "fertig ist.");
  return true;
}

bool RefuseFileThatChanged(const RWave& W) {
  // The stamp is compared first, so the user gets one message and not both. An unchanged file, or
  // one whose stamp cannot be read, still goes through the writer check: a program may hold it
  // open without having written yet.
  if (!ChangedSinceRead(W)) return RefuseFileBeingWritten(W);
  platform::Messages().ShowMessage(
      "Die Datei  \"" + W.FileName +
      "\"  hat sich während der Bearbeitung verändert: ein anderes Programm schreibt sie "
      "noch. Sie wird nicht bearbeitet und bleibt, wie sie ist.");
  return true;
}
