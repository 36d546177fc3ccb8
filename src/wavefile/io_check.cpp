// CheckIO and the I/O error box.
#include "wavefile/io_check.h"

#include "platform/error_text.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"

// A failure passes from CheckIO through ShowIOError, which fetches the system's text, to
// ShowIOErrorText, which builds the box; CheckIO keeps the code in a local because reading the
// status clears it.
int CheckIO(std::string_view where, std::string_view step) {
  const int code = platform::IOResult();
  if (code != 0) ShowIOError(where, step, code);
  return code;
}

void ShowIOError(std::string_view where, std::string_view step, int code) {
  std::string systemText = platform::SysErrorMessage(code);
  // A system text may end in a line break: "disk full\r\n" becomes "disk full".
  while (!systemText.empty() && (systemText.back() == '\n' || systemText.back() == '\r'))
    systemText.pop_back();
  ShowIOErrorText(where, step, code, systemText);
}

void ShowIOErrorText(std::string_view where, std::string_view step, int code,
                     std::string_view text) {
  platform::Messages().WarningBox(std::string(where) + "\r" + std::string(step) + "  (Code " +
                                  std::to_string(code) + ")" + "\r\r" + std::string(text));
}
