// Noticing a file that changed on disk since the record was read, and reading it again.
#include "wavefile/changed_file.h"

#include "platform/message_sink.h"
#include "wavefile/reader.h"

bool ChangedSinceRead(const RWave& W) {
  const auto now = platform::GetFileStamp(W.FileName);
  return now && W.ReadStamp != now;
}

int ReadAgainIfChanged(RWave& W) {
  if (!ChangedSinceRead(W)) return 0;
  const int rc = ReadWaveFile(W);
  // An I/O failure has had its box from the reader; a corrupt file only has one in
  // DebugMode.
  if (rc == -1)
    platform::Messages().ShowMessage(
        "Die Datei  \"" + W.FileName +
        "\"  wurde seit dem Lesen von einem anderen Programm geändert und lässt sich nicht "
        "mehr lesen:\rsie wird nicht bearbeitet.");
  return rc;
}
