// Asking before derived files replace files that are already there, and moving those the
// user lets go into the trash.
#include "wavefile/derived_file.h"

#include "platform/error_text.h"
#include "platform/message_sink.h"

namespace {

thread_local ReplacedFiles* current = nullptr;

}  // namespace

ReplacedFiles::ReplacedFiles() : previous_(current) {
  current = this;
}

ReplacedFiles::~ReplacedFiles() {
  current = previous_;
}

void ReplacedFiles::Note(const std::string& name, const platform::TrashResult& trashed) {
  if (current) current->replaced_.push_back({name, trashed});
}

void ReplacedFiles::PutBack() {
  for (auto file = replaced_.rbegin(); file != replaced_.rend(); ++file) {
    const int rc = platform::PutBackFromTrash(file->name, file->trashed);
    if (rc == 0) continue;
    platform::Messages().ShowMessage("Die ersetzte Datei  \"" + file->name +
                                     "\"  kann nicht aus dem Papierkorb zurückgeholt werden:\r" +
                                     platform::SysErrorSentence(rc) +
                                     "\r\rSie liegt weiter im Papierkorb.");
  }
  replaced_.clear();
}

void ReplacedFiles::HandOn() {
  if (previous_)
    previous_->replaced_.insert(previous_->replaced_.end(), replaced_.begin(), replaced_.end());
  replaced_.clear();
}

bool MayReplaceExistingFiles(const std::vector<std::string>& names) {
  std::vector<std::string> existing;
  for (const std::string& name : names)
    if (platform::NameTaken(name)) existing.push_back(name);
  if (existing.empty()) return true;
  const bool one = existing.size() == 1;
  std::string text = one ? "Diese Datei gibt es schon:\r" : "Diese Dateien gibt es schon:\r";
  for (const std::string& name : existing) text += "\r" + name;
  text += one ? "\r\rSoll sie ersetzt werden?" : "\r\rSollen sie ersetzt werden?";
  if (!platform::Messages().AskYesNo(text, "Dateien ersetzen")) return false;
  // Replaced files go to the trash, where the user can still get them back. When one cannot
  // go, nothing is written, so those that went before it come back at once.
  ReplacedFiles trashedHere;
  for (const std::string& name : existing) {
    const platform::TrashResult trashed = platform::MoveToTrash(name);
    if (trashed.code == 0) {
      ReplacedFiles::Note(name, trashed);
      continue;
    }
    platform::Messages().ShowMessage("Die Datei  \"" + name +
                                     "\"  kann nicht in den Papierkorb verschoben werden:\r" +
                                     trashed.reason + "\r\rEs wird nichts geschrieben.");
    trashedHere.PutBack();
    return false;
  }
  trashedHere.HandOn();
  return true;
}
