// The rename rule of the file list.
#include "mainwindow/rename_rules.h"

namespace mainwindow {

std::string NameWithWavExtension(const std::string& edited) {
  const std::string extension = ".wav";
  if (edited.size() > extension.size() &&
      edited.compare(edited.size() - extension.size(), extension.size(), extension) == 0)
    return edited;
  return edited + extension;
}

}  // namespace mainwindow
