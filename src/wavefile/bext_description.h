// The description field of a Broadcast Wave "bext" chunk: reading it from the chunk's
// content, the character set of bext texts, and writing an edited description back into
// the file in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wavefile/rwave.h"

namespace wavefile {

inline constexpr std::size_t kBextDescriptionBytes = 256;

// The content's first bytes up to the first zero byte, at most 256 and never beyond `size`.
std::string BextDescriptionText(const unsigned char* content, std::uint32_t size);

// The description of the chain's first "bext" chunk, as BextDescriptionText gives it;
// empty when the chain has none.
std::string ChainBextDescription(pChunk chain);

// A bext text names no character set: older Windows tools wrote Latin-1, newer ones write
// UTF-8. Every window reads them by one rule: a text that is valid UTF-8 is UTF-8, any
// other is Latin-1.
enum class BextEncoding { Utf8, Latin1 };
BextEncoding BextTextEncoding(std::string_view bytes);
// The text in UTF-8, decoded by that rule or by the given encoding.
std::string BextTextAsUtf8(std::string_view bytes);
std::string BextTextAsUtf8(std::string_view bytes, BextEncoding encoding);

// The bytes that read back as `text` (UTF-8, line breaks as LF, CR LF or CR) by that rule,
// for a field that held `previousBytes`. Latin-1 wherever every character fits it, since
// most tools that read bext (mediainfo among them) take the field as Latin-1; UTF-8 where
// a character does not fit, or where the field already held UTF-8 beyond ASCII. Line
// breaks are CR LF, as EBU R98 and every recorder's "sKEY=" lines have them, unless the
// field held LF line ends only.
std::string BextTextBytes(std::string_view text, std::string_view previousBytes);

enum class BextWriteResult { Written, TooLong, NoBextChunk, IoError, NotRead };

struct BextWriteOutcome {
  BextWriteResult result = BextWriteResult::IoError;
  int ioCode = 0;  // the system's error number for IoError, the reader's code for NotRead
};

// Overwrites the 256-byte description field of the first "bext" chunk that holds one with
// the bytes `text`, zero-padded, at the place where the reader found it in W's file; nothing
// else in the file changes. Over 256 bytes is refused. A file changed since the record was
// read is read again first, so that the field is written where it stands now; NotRead when
// that read fails (the reader's boxes have said why).
BextWriteOutcome WriteBextDescription(RWave& W, const std::string& text);

}  // namespace wavefile
