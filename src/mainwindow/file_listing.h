// The names of a folder's files with one extension, sorted as the file list shows them.
#pragma once

#include <string>
#include <vector>

// The number of names of files in `Path` matching "*." + `Ext` (case ignored) that begin
// with `Prefix`, stored sorted in `List`. An empty path shows a message and lists nothing.
int GetFileList(std::vector<std::string>& List, const std::string& Path, const std::string& Prefix,
                const std::string& Ext, bool ClearFirst);
