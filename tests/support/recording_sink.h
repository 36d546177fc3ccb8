// A message sink that keeps every box instead of showing it, and answers questions from
// a script; tests install it to check exactly what a user would have seen.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace platform {

enum class BoxKind { Message, Warning, Error, Question, Information };

struct RecordedBox {
  BoxKind kind;
  std::string text;
  std::string caption;
  bool operator==(const RecordedBox&) const = default;
};

class RecordingSink : public MessageSink {
 public:
  // Installs itself for its lifetime and puts the previous sink back afterwards.
  RecordingSink();
  ~RecordingSink() override;

  void ShowMessage(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void InformationBox(const std::string& text, const std::string& caption) override;

  // Answers for the next questions, in order; when none is left the answer is No.
  void QueueAnswer(bool yes);
  std::vector<RecordedBox> Boxes() const;
  std::vector<std::string> Texts() const;
  void Clear();

 private:
  void Record(BoxKind kind, const std::string& text, const std::string& caption);

  mutable std::mutex mutex_;
  std::vector<RecordedBox> boxes_;
  std::deque<bool> answers_;
  MessageSink* previous_ = nullptr;
};

}  // namespace platform
