// The page of a Broadcast Wave description: its fields, the description as text or as
// a key/value grid, and the start of the coding history.
#include <algorithm>

#include "properties/chunk_pages.h"
#include "wavefile/bext_description.h"
#include "wavefile/bext_fields.h"
#include "wavefile/little_endian.h"

namespace properties {

namespace {

using wavefile::BextEncoding;
using wavefile::BextTextAsUtf8;

// The page shows no more of the coding history than this.
constexpr std::size_t kCodingHistoryShown = 603;

template <typename Number>
std::string NumberText(const std::optional<Number>& number) {
  return number ? std::to_string(*number) : std::string();
}

std::string UmidText(Bytes umid) {
  std::string digits;
  for (const unsigned char b : umid) digits += std::to_string(b);
  return TrimControl(digits);
}

// Lines of "key=value" become (key with "=", value) rows; without any "=" each line fills
// the first column. The counter field "fUBITS" holds one raw byte, shown as its code. The
// lines are cut on the bytes, then each cell is decoded as the whole description.
Grid DescriptionGrid(std::string rest, BextEncoding encoding) {
  const bool hasEq = rest.find('=') != std::string::npos;
  Grid grid(2);
  while (!rest.empty()) {
    const std::size_t split = rest.find(hasEq ? '=' : '\r');
    const std::size_t keyLength = split == std::string::npos ? rest.size() : split + 1;
    std::string key = rest.substr(0, keyLength);
    rest.erase(0, keyLength);
    std::string value;
    if (hasEq) {
      const std::size_t lf = rest.find('\n');
      const std::size_t valueLength = lf == std::string::npos ? rest.size() : lf + 1;
      value = TrimControl(std::string_view(rest).substr(0, valueLength));
      if (key.starts_with("fUBITS") && value.size() == 1)
        value = std::to_string(static_cast<unsigned char>(rest.front()));
      rest.erase(0, valueLength);
    }
    grid.AddRow({BextTextAsUtf8(key, encoding), BextTextAsUtf8(value, encoding)});
  }
  return grid;
}

}  // namespace

ChunkPage BuildBextPage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Bext;
  page.labels = {"Description",       "Originator",      "OriginatorReference",
                 "OriginationDate",   "OriginationTime", "TimeReferenceLow",
                 "TimeReferenceHigh", "Version",         "UMID",
                 "Coding History"};
  const wavefile::BextChunkFields fields = wavefile::DecodeBextFields(content);
  page.fields = {fields.originator,
                 fields.originatorReference,
                 fields.originationDate,
                 fields.originationTime,
                 NumberText(fields.timeReferenceLow),
                 NumberText(fields.timeReferenceHigh),
                 NumberText(fields.version),
                 UmidText(fields.umid)};

  // Decided on the whole text, as the main window decides it, so that both windows show
  // the same characters.
  const BextEncoding encoding = wavefile::BextTextEncoding(fields.descriptionBytes);
  std::string description = TrimControl(fields.descriptionBytes);
  if (description.find('\r') == std::string::npos)
    page.memo = BextTextAsUtf8(description, encoding);
  else
    page.grid = DescriptionGrid(std::move(description), encoding);

  page.codingHistory =
      BextTextAsUtf8(std::string_view(fields.codingHistoryBytes).substr(0, kCodingHistoryShown));
  return page;
}

}  // namespace properties
