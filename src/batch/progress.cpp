// The progress bar, the plain progress lines and the summary of a batch edit run.
#include "batch/progress.h"

#include <algorithm>

#include "batch/printed_name.h"

namespace batch {

namespace {

// Keeps the counts and bytes of an edit run and shows them as a redrawn bar or, without one, as a
// line per file begun. Workers report running bytes through SetBytesInHand and hand in the result
// through FileDone, which moves the file from the in-hand bytes to the finished ones. Line,
// FileDone, SetBytesInHand, Tick and Finish take mutex_; Finished, BytesDone, ClearBar and DrawBar
// do not, and rely on their caller holding it. Messages and the summary go out after ClearBar, so
// that they do not land in the bar's line.
constexpr int kBarWidth = 24;

const char* OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      return "fertig";
    case Outcome::Failed:
      return "FEHLER";
    case Outcome::Skipped:
      return "übersprungen";
    case Outcome::RolledBack:
      return "zurückgesetzt";
    case Outcome::NotStarted:
      return "nicht begonnen";
  }
  return "";
}

// "path: Kind: text", with the path and the text escaped so that the line stays one line.
void PrintMessage(std::FILE* err, const std::string& path, const FileMessage& message) {
  std::fprintf(err, "%s: %s: %s\n", PrintedName(path).c_str(), message.kind.c_str(),
               PrintedText(message.text).c_str());
}

}  // namespace

std::string ByteText(double bytes) {
  static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
  std::size_t unit = 0;
  // Steps of 1000, so 1500000 bytes read "1.5 MB"; the last unit takes whatever is left, as in
  // "5000.0 TB".
  while (bytes >= 1000 && unit + 1 < std::size(kUnits)) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string ClockText(double seconds) {
  // Rounded before it is split, so 59.6 seconds give "01:00" and not "00:60"; negative input
  // counts as 0.
  const auto total = static_cast<long long>(std::max(0.0, seconds) + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", total / 60, total % 60);
  return text;
}

Progress::Progress(std::FILE* out, std::FILE* err, bool bar, std::size_t files, std::uint64_t bytes)
    : out_(out), err_(err), bar_(bar), files_(files), bytes_(bytes) {}

std::size_t Progress::Finished() const {
  // Files never begun are left out, so the count can end below files_.
  return counts_.done + counts_.failed + counts_.skipped + counts_.rolledBack;
}

std::uint64_t Progress::BytesDone() const {
  std::uint64_t done = bytesDone_;
  for (const std::uint64_t bytes : bytesInHand_) done += bytes;
  // Capped at the total, so that the remaining time in DrawBar cannot come out negative.
  return std::min(done, bytes_);
}

void Progress::ClearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  barShown_ = false;
}

void Progress::DrawBar() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double done = static_cast<double>(BytesDone());
  // With no bytes to work through the bar is full, which also avoids dividing by zero.
  const double share = bytes_ == 0 ? 1.0 : std::min(1.0, done / static_cast<double>(bytes_));
  const int filled = static_cast<int>(share * kBarWidth);
  const double rate = seconds > 0 ? done / seconds : 0;
  std::string line = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] ";
  const std::size_t finished = Finished();
  line += std::to_string(finished) + "/" + std::to_string(files_) + " Dateien  " + ByteText(done) +
          " von " + ByteText(static_cast<double>(bytes_)) + "  " + ByteText(rate) + "/s";
  // 300 MB of 900 MB after 10 s is 30 MB/s, so the other 600 MB show as "noch 00:20"; before the
  // first byte there is no rate to divide by.
  if (rate > 0 && done > 0)
    line += "  noch " + ClockText((static_cast<double>(bytes_) - done) / rate);
  // Erases what a longer previous line left behind to the right.
  line += "\033[K";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  barShown_ = true;
}

void Progress::Line(const std::string& path, const FileMessage& message) {
  std::lock_guard lock(mutex_);
  ClearBar();
  PrintMessage(err_, path, message);
  // Flushed before the bar is drawn again, since both streams may end on the same terminal.
  std::fflush(err_);
  if (bar_) DrawBar();
}

void Progress::FileDone(unsigned worker, const std::string& path, std::uint64_t bytes,
                        Outcome outcome, const std::vector<FileMessage>& messages) {
  std::lock_guard lock(mutex_);
  // Cleared under the same lock that adds the file's bytes below, so no drawing counts them twice.
  if (worker < bytesInHand_.size()) bytesInHand_[worker] = 0;
  ClearBar();
  for (const FileMessage& message : messages) PrintMessage(err_, path, message);
  std::fflush(err_);
  bytesDone_ += bytes;
  switch (outcome) {
    case Outcome::Done:
      ++counts_.done;
      break;
    case Outcome::Failed:
      ++counts_.failed;
      break;
    case Outcome::Skipped:
      ++counts_.skipped;
      break;
    case Outcome::RolledBack:
      ++counts_.rolledBack;
      break;
    case Outcome::NotStarted:
      ++counts_.notStarted;
      break;
  }
  if (bar_) {
    DrawBar();
  } else if (outcome != Outcome::NotStarted) {
    const std::size_t finished = Finished();
    std::fprintf(out_, "%zu/%zu %s: %s\n", finished, files_, OutcomeWord(outcome),
                 PrintedName(path).c_str());
    std::fflush(out_);
  }
}

void Progress::SetBytesInHand(unsigned worker, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  // Grows on a worker's first report, so the number of workers need not be known beforehand.
  if (worker >= bytesInHand_.size()) bytesInHand_.resize(worker + 1);
  bytesInHand_[worker] = bytes;
}

void Progress::Tick() {
  std::lock_guard lock(mutex_);
  if (bar_) DrawBar();
}

RunCounts Progress::Finish(bool interrupted) {
  std::lock_guard lock(mutex_);
  ClearBar();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  std::string line = interrupted ? "Abgebrochen: " : "Fertig: ";
  line += std::to_string(counts_.done) + " bearbeitet, " + std::to_string(counts_.failed) +
          " fehlgeschlagen, " + std::to_string(counts_.skipped) + " übersprungen";
  if (counts_.rolledBack > 0) line += ", " + std::to_string(counts_.rolledBack) + " zurückgesetzt";
  if (counts_.notStarted > 0) line += ", " + std::to_string(counts_.notStarted) + " nicht begonnen";
  // Counts only bytes handed in through FileDone, not those still in hand.
  line += " (" + std::to_string(files_) + " Dateien, " + ByteText(static_cast<double>(bytesDone_)) +
          " in " + time + " s)\n";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  return counts_;
}

}  // namespace batch
