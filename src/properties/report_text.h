// Text conversions of the properties report: fixed-length fields, hex dumps, filtered
// and trimmed texts, and decimal numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace properties {

using Bytes = std::span<const unsigned char>;

// A fixed-length field as text: every byte taken (inner NULs too), then characters of
// code 32 or less cut from both ends.
std::string FieldText(Bytes field);

// Four bytes per line: hex digits, a blank, the bytes as characters (control bytes other
// than TAB, LF, CR as "_"), then a CR. The last line may hold fewer than four bytes.
std::string ChunkHexDump(Bytes content);

// Characters of code 32 or less cut from both ends.
std::string TrimControl(std::string_view text);

// The bytes of code 32 and above and TAB, LF, CR; all other bytes are dropped.
std::string TextWithoutControls(Bytes bytes);

// The bytes up to, not including, the first NUL.
std::string TextUpToNul(Bytes bytes);

// The bytes as characters, unchanged.
std::string RawText(Bytes bytes);

}  // namespace properties
