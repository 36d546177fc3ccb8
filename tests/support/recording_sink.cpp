// The recording message sink of the tests: keeps every box and answers from a script.
#include "support/recording_sink.h"

namespace platform {

// Stands in for the installed message sink and stores each box in order of arrival. The previous
// sink is fetched before this one installs itself, and the destructor puts it back, so nested
// recorders must end in reverse order of creation. Boxes and scripted answers share one mutex.
RecordingSink::RecordingSink() : previous_(&Messages()) {
  InstallMessageSink(this);
}

RecordingSink::~RecordingSink() {
  InstallMessageSink(previous_);
}

void RecordingSink::ShowMessage(const std::string& text) {
  Record(BoxKind::Message, text, "");
}

void RecordingSink::WarningBox(const std::string& text) {
  Record(BoxKind::Warning, text, "");
}

void RecordingSink::ErrorBox(const std::string& text, const std::string& caption) {
  Record(BoxKind::Error, text, caption);
}

bool RecordingSink::AskYesNo(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex_);
  // Stored here rather than through Record, which would lock the same mutex again; one lock also
  // keeps question and answer paired. With a single queued Yes, the first question returns true
  // and the second false.
  boxes_.push_back({BoxKind::Question, text, caption});
  if (answers_.empty()) return false;
  const bool yes = answers_.front();
  answers_.pop_front();
  return yes;
}

void RecordingSink::InformationBox(const std::string& text, const std::string& caption) {
  Record(BoxKind::Information, text, caption);
}

void RecordingSink::QueueAnswer(bool yes) {
  std::lock_guard lock(mutex_);
  answers_.push_back(yes);
}

std::vector<RecordedBox> RecordingSink::Boxes() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can go through it while further boxes arrive.
  return boxes_;
}

std::vector<std::string> RecordingSink::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  texts.reserve(boxes_.size());
  for (const RecordedBox& box : boxes_) texts.push_back(box.text);
  return texts;
}

// Queued answers stay: a test clears the boxes of its set-up, not its script.
void RecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  boxes_.clear();
}

void RecordingSink::Record(BoxKind kind, const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({kind, text, caption});
}

}  // namespace platform
