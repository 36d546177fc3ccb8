// The backup rule of the file list.
#include "mainwindow/backup_names.h"

namespace mainwindow {

namespace {
// Recognises a backup by the end of its name alone, in exact case, and words the tooltip from the
// name recovered.
const std::string kBackupSuffix = "_OLD.wav";
}

std::optional<std::string> BackedUpFileName(const std::string& name) {
  // A bare "_OLD.wav" has no name left and is refused; the length test also keeps the subtraction
  // from wrapping.
  if (name.size() <= kBackupSuffix.size() ||
      name.compare(name.size() - kBackupSuffix.size(), kBackupSuffix.size(), kBackupSuffix) != 0)
    return std::nullopt;
  return name.substr(0, name.size() - kBackupSuffix.size()) + ".wav";
}

std::string BackupToolTip(const std::string& backedUpName) {
  return "Sicherungskopie vor der letzten Bearbeitung von \"" + backedUpName + "\"";
}

}  // namespace mainwindow
