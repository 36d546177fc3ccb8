// The message sink that shows the program's boxes as Qt message boxes.
#pragma once

#include "platform/message_sink.h"

namespace app {

// Boxes asked for on another thread are handed to the user-interface thread without
// blocking the caller; questions from another thread are answered there and wait.
class QtMessageSink : public platform::MessageSink {
 public:
  void ShowMessage(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void InformationBox(const std::string& text, const std::string& caption) override;
};

}  // namespace app
