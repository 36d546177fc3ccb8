// The page of a Broadcast Wave description: its fields, the description as text or as
// a key/value grid, and the start of the coding history.
#include <algorithm>

#include "properties/chunk_pages.h"
#include "wavefile/bext_description.h"
#include "wavefile/little_endian.h"

namespace properties {

namespace {

using wavefile::BextEncoding;
using wavefile::BextTextAsUtf8;

// The page shows no more of the coding history than this.
constexpr std::size_t kCodingHistoryShown = 603;

struct TextField {
  std::size_t offset;
  std::size_t length;
};
constexpr TextField kDescription{0, 256};
constexpr TextField kOriginator{256, 32};
constexpr TextField kOriginatorReference{288, 32};
constexpr TextField kOriginationDate{320, 10};
constexpr TextField kOriginationTime{330, 8};
constexpr TextField kUmid{348, 64};

// The field's bytes as they stand; the texts shown are decoded as the main window does.
std::string RawTextOf(Bytes content, TextField field) {
  return FieldText(FieldBytes(content, field.offset, field.length));
}

std::string TextOf(Bytes content, TextField field) {
  return BextTextAsUtf8(RawTextOf(content, field));
}

template <typename Number>
std::optional<Number> NumberOf(Bytes content, std::size_t offset) {
  const Bytes bytes = FieldBytes(content, offset, sizeof(Number));
  if (bytes.size() < sizeof(Number)) return std::nullopt;
  if constexpr (sizeof(Number) == 2)
    return wavefile::GetU16(bytes.data());
  else
    return wavefile::GetU32(bytes.data());
}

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

BextFields ReadBextFields(Bytes content) {
  BextFields fields;
  fields.originator = TextOf(content, kOriginator);
  fields.originatorReference = TextOf(content, kOriginatorReference);
  fields.originationDate = TextOf(content, kOriginationDate);
  fields.originationTime = TextOf(content, kOriginationTime);
  fields.timeReferenceLow = NumberOf<std::uint32_t>(content, 338);
  fields.timeReferenceHigh = NumberOf<std::uint32_t>(content, 342);
  fields.version = NumberOf<std::uint16_t>(content, 346);
  fields.umid = FieldBytes(content, kUmid.offset, kUmid.length);
  return fields;
}

ChunkPage BuildBextPage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Bext;
  page.labels = {"Description",       "Originator",      "OriginatorReference",
                 "OriginationDate",   "OriginationTime", "TimeReferenceLow",
                 "TimeReferenceHigh", "Version",         "UMID",
                 "Coding History"};
  const BextFields fields = ReadBextFields(content);
  page.fields = {fields.originator,
                 fields.originatorReference,
                 fields.originationDate,
                 fields.originationTime,
                 NumberText(fields.timeReferenceLow),
                 NumberText(fields.timeReferenceHigh),
                 NumberText(fields.version),
                 UmidText(fields.umid)};

  std::string description = RawTextOf(content, kDescription);
  // Decided on what the main window shows, the text up to its first NUL, so that both
  // windows show the same characters.
  const BextEncoding encoding = wavefile::BextTextEncoding(
      wavefile::BextDescriptionText(content.data(), static_cast<std::uint32_t>(content.size())));
  if (description.find('\r') == std::string::npos)
    page.memo = BextTextAsUtf8(description, encoding);
  else
    page.grid = DescriptionGrid(std::move(description), encoding);

  page.codingHistory = BextTextAsUtf8(
      TextUpToNul(FieldBytes(content, kBextCodingHistoryOffset, kCodingHistoryShown)));
  return page;
}

}  // namespace properties
