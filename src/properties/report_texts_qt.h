// Report texts as Qt strings.
#pragma once

#include <QString>
#include <string>

// The program's own texts are UTF-8; chunk contents are often written in an 8-bit code
// page instead. Valid UTF-8 sequences are read as such, every other byte as Latin-1.
QString ReportText(const std::string& text);

// A memo breaks lines at CR LF, at a lone CR and at a lone LF.
QString MemoText(const std::string& text);
