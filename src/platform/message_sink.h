// The message sink: every box the program shows goes through it, the engine's included,
// so that the engine needs no dialog code and tests can read what a user would see.
#pragma once

#include <string>

namespace platform {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Texts use "\r" for a line break, as the program writes them.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void WarningBox(const std::string& text) = 0;
  virtual void ErrorBox(const std::string& text, const std::string& caption) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void InformationBox(const std::string& text, const std::string& caption) = 0;
};

// The sink in use; until one is installed, boxes go to standard error and questions
// are answered No.
MessageSink& Messages();
// Installs a sink (not owned); nullptr goes back to the standard-error sink.
void InstallMessageSink(MessageSink* sink);

}  // namespace platform
