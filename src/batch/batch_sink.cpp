// The batch program's message sink and the per-thread keeping of a file's boxes.
#include "batch/batch_sink.h"

namespace batch {

namespace {

// Sorts the engine's message boxes by the file they belong to: a box goes into the innermost
// living FileMessages of the thread that shows it, or to the callback given at construction when
// that thread has none. The pointer is per thread, so workers keep their boxes apart without a
// lock. A question is kept together with the answer it was given.
thread_local FileMessages* current = nullptr;

}  // namespace

std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  bool lineBreak = false;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      lineBreak = true;
    } else if (c == '\t' || c == ' ') {
      blank = true;
    } else {
      // A separator is written only when a further character follows, so none stands at either
      // end; a line break outranks blanks, and "a \r\n b" becomes "a | b".
      if (!line.empty()) {
        if (lineBreak)
          line += " | ";
        else if (blank)
          line += ' ';
      }
      line += c;
      blank = lineBreak = false;
    }
  }
  return line;
}

FileMessages::FileMessages() : previous_(current) {
  current = this;
}

// Hands the thread back to the outer collector, so nested ones must end in reverse order on the
// thread that made them.
FileMessages::~FileMessages() {
  current = previous_;
}

BatchSink::BatchSink(bool replace, std::function<void(const FileMessage&)> unattached)
    : replace_(replace), unattached_(std::move(unattached)) {
  platform::InstallMessageSink(this);
}

BatchSink::~BatchSink() {
  platform::InstallMessageSink(nullptr);
}

void BatchSink::Keep(const char* kind, const std::string& caption, const std::string& text) {
  FileMessage message{kind, OneLine(caption.empty() ? text : caption + ": " + text)};
  if (current)
    current->Add(std::move(message));
  else if (unattached_)
    unattached_(message);
}

void BatchSink::ShowMessage(const std::string& text) {
  Keep("Meldung", "", text);
}

void BatchSink::WarningBox(const std::string& text) {
  Keep("Warnung", "", text);
}

void BatchSink::ErrorBox(const std::string& text, const std::string& caption) {
  Keep("Fehler", caption, text);
}

bool BatchSink::AskYesNo(const std::string& text, const std::string& caption) {
  Keep("Frage", caption,
       text + (replace_ ? "\r(beantwortet mit: Ja, --replace)" : "\r(beantwortet mit: Nein)"));
  return replace_;
}

void BatchSink::InformationBox(const std::string& text, const std::string& caption) {
  Keep("Information", caption, text);
}

}  // namespace batch
