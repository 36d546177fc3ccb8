// What the layout walk had to make of a file whose lengths do not add up, and the line that
// tells a user about it. The reader, the properties window and the batch report all word
// them alike from here.
#pragma once

#include <cstdint>
#include <string>

namespace wavefile {

struct LayoutNote {
  enum class Kind {
    // The reader shows these in a box when it opens the file.
    Ds64Missing,      // an RF64/BW64 file whose first chunk is not "ds64"
    Ds64Cut,          // "ds64" holds fewer than its 28 fixed bytes
    Ds64TableCut,     // "ds64" holds fewer table entries than it states
    Ds64PastEnd,      // "ds64" states a length past the end of the file
    DataPastEnd,      // "ds64" states more sample data than the file holds
    LengthNotInDs64,  // a chunk leaves its length to "ds64", whose table lacks it
    // These the reader reads past without a box; reports list them.
    ChunkCut,         // a chunk runs past the end of the file: `held` of `stated` bytes
    DataLengthUnset,  // "data" states no length (0 or 0xFFFFFFFF): `held` bytes to the end
    SecondData,       // a later "data" chunk of `stated` bytes at `at`, stepped over
    PadMissing,       // odd content of `id` without its pad byte
    TrailingBytes,    // `held` bytes from `at` on form no chunk; `stated` 1 when they begin
                      // with zeros
    RiffEndBefore,    // the RIFF length ends at `stated`, `held` bytes before the file's end
    RiffEndPast,      // the RIFF length ends at `stated`, past the file's end at `held`
  };
  Kind kind;
  std::uint32_t id = 0;      // the chunk concerned
  std::uint64_t stated = 0;  // bytes or entries stated
  std::uint64_t held = 0;    // of those, what the file holds
  std::uint64_t at = 0;      // a file offset, where the kind names one
};

// The reader's box shows the notes of these kinds when it opens the file.
bool ShownWhenRead(LayoutNote::Kind kind);

// One German sentence.
std::string LayoutNoteText(const LayoutNote& note);

}  // namespace wavefile
