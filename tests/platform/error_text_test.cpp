// Tests of the error texts: every number the program can meet has its own German
// sentence, and any other number is named in the text.
#include "platform/error_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "platform/io_status.h"

namespace platform {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Checks SysErrorMessage from three sides: listed codes each give a distinct line, numbers without
// a sentence give a fallback that names them, and whatever ErrorFromErrno returns has a sentence.
// The tests share no state. The word "Unbekannt" is what tells the fallback from a real text.
TEST(ErrorText, KnownNumbersHaveTheirOwnText) {
  const int known[] = {0,  1,  2,  3,   4,   5,   6,   8,   15,  17,  19,  21,  31,  32,
                       39, 80, 87, 100, 101, 103, 112, 123, 145, 183, 206, 222, 223, 1117};
  std::set<std::string> seen;
  for (int code : known) {
    const std::string text = SysErrorMessage(code);
    EXPECT_THAT(text, EndsWith(".\r\n")) << code;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << code;  // one line
    EXPECT_THAT(text, Not(HasSubstr("Unbekannt"))) << code;
    // insert reports false when the set already holds the text, so a sentence used for two codes
    // fails at the second of them.
    EXPECT_TRUE(seen.insert(text).second) << code << " shares its text";
  }
  EXPECT_EQ(SysErrorMessage(0), "Der Vorgang wurde erfolgreich beendet.\r\n");
  EXPECT_EQ(SysErrorMessage(kIoNotOpen), "Datei nicht geöffnet.\r\n");
  EXPECT_THAT(SysErrorMessage(kIoShortRead), HasSubstr("weniger Bytes gelesen"));
}

TEST(ErrorText, OtherNumbersAreNamed) {
  for (int code : {-1, 7, 9999, 2147483647})
    EXPECT_EQ(SysErrorMessage(code),
              "Unbekannter Fehler (Nummer " + std::to_string(code) + ").\r\n");
}

TEST(ErrorText, EveryNumberAnErrnoMapsToHasAText) {
  // 133 is the highest errno of Linux on the common architectures, so the loop stops there.
  for (int err = 1; err < 134; ++err) {
    const int code = ErrorFromErrno(err);
    EXPECT_THAT(SysErrorMessage(code), Not(HasSubstr("Unbekannt")))
        << "errno " << err << " -> " << code;
  }
}

}  // namespace
}  // namespace platform
