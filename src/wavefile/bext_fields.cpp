// Decoding the fixed fields of "bext".
#include "wavefile/bext_fields.h"

#include "wavefile/bext_description.h"
#include "wavefile/chunk_contents.h"
#include "wavefile/little_endian.h"
#include "wavefile/wave_text.h"

namespace wavefile {

namespace {

using Bytes = std::span<const unsigned char>;

struct Field {
  std::size_t offset;
  std::size_t length;
};
// Offsets count from the start of the chunk's content. The first four fields lie end to end from
// 256 to 338, where the time reference begins.
constexpr Field kOriginator{256, 32};
constexpr Field kOriginatorReference{288, 32};
constexpr Field kOriginationDate{320, 10};
constexpr Field kOriginationTime{330, 8};
constexpr Field kUmid{348, 64};

// The cut at the NUL comes before the choice of character set, so bytes left behind the NUL cannot
// make a UTF-8 field read as Latin-1.
std::string TextOf(Bytes content, Field field) {
  return BextTextAsUtf8(TrimControl(TextUpToNul(FieldBytes(content, field.offset, field.length))));
}

template <typename Number>
std::optional<Number> NumberOf(Bytes content, std::size_t offset) {
  const Bytes bytes = FieldBytes(content, offset, sizeof(Number));
  // FieldBytes gives fewer bytes where the content ends inside the number: of 340 bytes only two
  // are left at offset 338, so timeReferenceLow stays missing.
  if (bytes.size() < sizeof(Number)) return std::nullopt;
  if constexpr (sizeof(Number) == 2)
    return GetU16(bytes.data());
  else
    return GetU32(bytes.data());
}

}  // namespace

BextChunkFields DecodeBextFields(Bytes content) {
  BextChunkFields fields;
  fields.descriptionBytes =
      BextDescriptionText(content.data(), static_cast<std::uint32_t>(content.size()));
  fields.originator = TextOf(content, kOriginator);
  fields.originatorReference = TextOf(content, kOriginatorReference);
  fields.originationDate = TextOf(content, kOriginationDate);
  fields.originationTime = TextOf(content, kOriginationTime);
  fields.timeReferenceLow = NumberOf<std::uint32_t>(content, 338);
  fields.timeReferenceHigh = NumberOf<std::uint32_t>(content, 342);
  fields.version = NumberOf<std::uint16_t>(content, 346);
  // A view into the content, not a copy: the caller's bytes must outlive the returned fields.
  fields.umid = FieldBytes(content, kUmid.offset, kUmid.length);
  fields.codingHistoryBytes =
      TextUpToNul(FieldBytes(content, kBextCodingHistoryOffset, content.size()));
  return fields;
}

}  // namespace wavefile
