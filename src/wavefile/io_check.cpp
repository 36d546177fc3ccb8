// CheckIO and the I/O error box.
#include "wavefile/io_check.h"

#include "platform/error_text.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"

int CheckIO(const std::string& where, const std::string& step) {
  const int code = platform::IOResult();
  if (code != 0) ShowIOError(where, step, code);
  return code;
}

void ShowIOError(const std::string& where, const std::string& step, int code) {
  std::string systemText = platform::SysErrorMessage(code);
  while (!systemText.empty() && (systemText.back() == '\n' || systemText.back() == '\r'))
    systemText.pop_back();
  platform::Messages().WarningBox(where + "\r" + step + "  (Code " + std::to_string(code) + ")" +
                                  "\r\r" + systemText);
}
