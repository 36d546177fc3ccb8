// GetFileList over the platform's directory search; sorted with the user's collation.
#include "mainwindow/file_listing.h"

#include <QCollator>
#include <QString>
#include <algorithm>

#include "platform/dir_search.h"
#include "platform/message_sink.h"

int GetFileList(std::vector<std::string>& List, const std::string& Path, const std::string& Prefix,
                const std::string& Ext, bool ClearFirst) {
  if (ClearFirst) List.clear();
  if (Path.empty()) {
    platform::Messages().ShowMessage("GetFileList()   ...  Error ?\r\rPath = " + Path);
    return 0;
  }
  const std::string folder = Path.back() == '\\' ? Path : Path + "\\";
  const std::string pattern = (Ext.empty() || Ext == ".") ? "*" : "*." + Ext;

  std::vector<platform::DirEntry> entries;
  platform::FindEntries(folder, pattern, entries);  // an unreadable folder lists nothing
  bool found = false;
  for (const platform::DirEntry& entry : entries) {
    if (entry.isDirectory) continue;
    found = true;
    if (entry.name.compare(0, Prefix.size(), Prefix) == 0) List.push_back(entry.name);
  }
  if (!found) return 0;

  // Sort keys once per name: comparing through the collator each time costs seconds
  // for folders of tens of thousands of files. The names are case-folded first, because
  // the collator of the C locale ignores its case setting.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<QCollatorSortKey, std::string>> keyed;
  keyed.reserve(List.size());
  for (std::string& name : List)
    keyed.emplace_back(collator.sortKey(QString::fromStdString(name).toCaseFolded()),
                       std::move(name));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const int order = a.first.compare(b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) List[i] = std::move(keyed[i].second);
  return static_cast<int>(List.size());
}
