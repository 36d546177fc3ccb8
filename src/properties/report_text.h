// Text conversions of the properties report: fixed-length fields, hex dumps, filtered
// and trimmed texts, and decimal numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wavefile/wave_text.h"

namespace properties {

using Bytes = std::span<const unsigned char>;

// The engine's text routines, under the names the pages use.
using ::RawText;
using ::TextUpToNul;
using ::TrimControl;

// A fixed-length field as text: every byte taken (inner NULs too), then characters of
// code 32 or less cut from both ends.
std::string FieldText(Bytes field);

// A page shows no more of a chunk's content than this, so that a chunk of a hundred
// megabytes opens as quickly as one of a few bytes; a line below says what is left out.
inline constexpr std::size_t kShownContentBytes = 64 * 1024;

// Four bytes per line: hex digits, a blank, the bytes as characters (control bytes other
// than TAB, LF, CR as "_"), then a CR. The last line may hold fewer than four bytes. Of a
// longer content, the first kShownContentBytes and the line that names the rest.
std::string ChunkHexDump(Bytes content);

// The content as text up to its first NUL, of a longer one the first kShownContentBytes
// (cut before a UTF-8 sequence they would split) and the line that names the rest.
std::string ChunkText(Bytes content);
// A text as ChunkText shows it, NULs and all.
std::string ShownText(std::string text);

// The bytes of code 32 and above and TAB, LF, CR; all other bytes are dropped.
std::string TextWithoutControls(Bytes bytes);

}  // namespace properties
