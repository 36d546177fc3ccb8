// The message sink in use, and the standard-error sink that stands in until the program
// installs its own.
#include "platform/message_sink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Without a window to show boxes in, a box becomes a few lines on standard error, and
// a question gets the cautious answer.
class StderrSink : public MessageSink {
 public:
  void ShowMessage(const std::string& text) override { Write("Meldung", "", text); }
  void WarningBox(const std::string& text) override { Write("Warnung", "", text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    Write("Fehler", caption, text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    Write("Frage", caption, text + "\r(ohne Fenster beantwortet mit: Nein)");
    return false;
  }
  void InformationBox(const std::string& text, const std::string& caption) override {
    Write("Information", caption, text);
  }

 private:
  static void Write(const char* kind, const std::string& caption, std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::string out = "[" + std::string(kind) + "]";
    if (!caption.empty()) out += " " + caption;
    out += "\n" + text + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }
};

StderrSink stderrSink;
std::atomic<MessageSink*> installed{nullptr};

}  // namespace

MessageSink& Messages() {
  MessageSink* sink = installed.load();
  return sink ? *sink : stderrSink;
}

void InstallMessageSink(MessageSink* sink) {
  installed.store(sink);
}

}  // namespace platform
