// Refusing edits of files without a known format.
#include "wavefile/format_check.h"

#include <string>

#include "platform/message_sink.h"

bool RefuseUnknownFormat(const RWave& W) {
  // The reader starts every file from a zeroed format, so tag 0 is what a missing
  // "fmt " chunk leaves; a file written from it would claim a format nobody can read.
  if (W.Hdr.wFormatTag != 0) return false;
  platform::Messages().ShowMessage("Das Format der Datei  \"" + W.FileName +
                                   "\"  ist unbekannt (kein gültiger \"fmt \"-Chunk):\r"
                                   "sie wird nicht bearbeitet.");
  return true;
}
