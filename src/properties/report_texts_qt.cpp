// Report texts as Qt strings.
#include "properties/report_texts_qt.h"

namespace {

// Length of the UTF-8 sequence that a lead byte opens; 0 for a byte that opens none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsEncodedReplacement(const char* p) {
  return static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBF &&
         static_cast<unsigned char>(p[2]) == 0xBD;
}

}  // namespace

QString ReportText(const std::string& text) {
  QString shown;
  shown.reserve(static_cast<qsizetype>(text.size()));
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of ASCII, most of any report, are taken in one step.
    std::size_t ascii = at;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > at) {
      shown += QLatin1StringView(text.data() + at, static_cast<qsizetype>(ascii - at));
      at = ascii;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(lead);
    if (length > 0 && text.size() - at >= length) {
      // Qt turns overlong forms, surrogates and bad continuation bytes into U+FFFD.
      const QString decoded = QString::fromUtf8(text.data() + at, static_cast<qsizetype>(length));
      const bool valid = !decoded.contains(QChar::ReplacementCharacter) ||
                         (length == 3 && IsEncodedReplacement(text.data() + at));
      if (valid) {
        shown += decoded;
        at += length;
        continue;
      }
    }
    shown += QChar(lead);
    ++at;
  }
  return shown;
}

QString MemoText(const std::string& text) {
  QString shown = ReportText(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}
