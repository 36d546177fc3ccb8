// The message sink of sonivue-batch: the boxes of the engine become lines that name the
// file they are about, and its questions are answered by the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace batch {

struct FileMessage {
  std::string kind;  // "Meldung", "Warnung", "Fehler", "Frage", "Information"
  std::string text;  // on one line
};

// A box's text on one line: its line breaks become " | ", tabs and runs of blanks a blank.
std::string OneLine(const std::string& text);

// While one lives, the boxes shown on its thread are kept in it; each thread works on one
// file at a time, so the boxes of that file are the ones kept.
class FileMessages {
 public:
  FileMessages();
  ~FileMessages();
  FileMessages(const FileMessages&) = delete;
  FileMessages& operator=(const FileMessages&) = delete;

  const std::vector<FileMessage>& Messages() const { return messages_; }
  void Add(FileMessage message) { messages_.push_back(std::move(message)); }

 private:
  std::vector<FileMessage> messages_;
  FileMessages* previous_;
};

class BatchSink : public platform::MessageSink {
 public:
  // `replace`: the answer to every question. `unattached` takes a box shown on a thread
  // that works on no file.
  BatchSink(bool replace, std::function<void(const FileMessage&)> unattached);
  ~BatchSink() override;

  void ShowMessage(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void InformationBox(const std::string& text, const std::string& caption) override;

 private:
  void Keep(const char* kind, const std::string& caption, const std::string& text);

  bool replace_;
  std::function<void(const FileMessage&)> unattached_;
};

}  // namespace batch
