// Report texts as Qt strings.
#pragma once

#include <QString>
#include <string>

// The program's texts are UTF-8; file bytes that are not become replacement characters.
inline QString ReportText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A memo breaks lines at CR LF, at a lone CR and at a lone LF.
QString MemoText(const std::string& text);
