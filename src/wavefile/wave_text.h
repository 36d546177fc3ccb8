// Small text routines shared by the engine and the properties report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The four ID bytes as characters in file order ("fmt ", "LIST").
std::string ChunkIdToText(std::uint32_t id);
// One character per byte: bytes above 31 and TAB, LF, CR as they are, others a blank.
std::string PrintableText(const unsigned char* p, std::size_t n);
// The path up to its extension's ".": derived names (backup, parts, channels) grow from it.
std::string PathWithoutExt(const std::string& path);

// Characters of code 32 or less cut from both ends.
std::string TrimControl(std::string_view text);
// The bytes up to, not including, the first NUL.
std::string TextUpToNul(std::span<const unsigned char> bytes);
// The bytes as characters, unchanged.
std::string RawText(std::span<const unsigned char> bytes);
