// Asking before derived files replace files that are already there.
#include "wavefile/derived_file.h"

#include "platform/message_sink.h"

bool MayReplaceExistingFiles(const std::vector<std::string>& names) {
  std::vector<std::string> existing;
  for (const std::string& name : names)
    if (platform::FileExists(name)) existing.push_back(name);
  if (existing.empty()) return true;
  const bool one = existing.size() == 1;
  std::string text = one ? "Diese Datei gibt es schon:\r" : "Diese Dateien gibt es schon:\r";
  for (const std::string& name : existing) text += "\r" + name;
  text += one ? "\r\rSoll sie ersetzt werden?" : "\r\rSollen sie ersetzt werden?";
  return platform::Messages().AskYesNo(text, "Dateien ersetzen");
}
