// The rename rule of the file list.
#include "mainwindow/rename_rules.h"

#include <algorithm>
#include <string_view>

namespace mainwindow {

// Compares the ending with only the ASCII letters folded to lower case, independent of the locale.
std::string NameWithWavExtension(const std::string& edited) {
  constexpr std::string_view extension = ".wav";
  // The length test comes first because end() - 4 would be invalid on a shorter text.
  if (edited.size() > extension.size() &&
      std::equal(extension.begin(), extension.end(), edited.end() - extension.size(),
                 [](char wanted, char typed) {
                   return wanted == (typed >= 'A' && typed <= 'Z' ? typed - 'A' + 'a' : typed);
                 }))
    return edited;
  return edited + std::string(extension);
}

}  // namespace mainwindow
