// One file's edit through the engine, and the threads that work through a run's files.
#include "batch/edit_jobs.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "batch/interruption.h"
#include "batch/run_outputs.h"
#include "platform/drive_map.h"
#include "platform/file_ops.h"
#include "wavefile/derived_file.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/extract.h"
#include "wavefile/paged_record.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_text.h"

namespace batch {

namespace {

// The threshold of the window's strip-silence menu entry.
constexpr std::uint32_t kSilenceThreshold = 24;
// The reader fills the window's first page of samples; an edit reads its own.
constexpr std::uint32_t kFirstSamplesBytes = 4096;

// Checks the outputs after the engine has returned 0, which alone does not prove that they were
// written. An empty list counts as complete.
bool AllExist(const std::vector<std::string>& programPaths) {
  for (const std::string& path : programPaths)
    if (!platform::FileExists(path)) return false;
  return true;
}

// These must be the names that SplitWaveFile writes, or a good split would be reported as failed.
// For "take.wav" they are "take_1.wav" and "take_2.wav".
std::vector<std::string> SplitPartNames(const RWave& wave) {
  const std::string base = PathWithoutExt(wave.FileName);
  return {base + "_1.wav", base + "_2.wav"};
}

// Channels count from 1 and follow the base name directly: "take.wav" with two channels gives
// "take1.wav" and "take2.wav". The names must agree with those the extraction writes.
std::vector<std::string> ChannelNames(const RWave& wave) {
  std::vector<std::string> names;
  const std::string base = PathWithoutExt(wave.FileName);
  for (unsigned channel = 1; channel <= wave.Hdr.nChannels; ++channel)
    names.push_back(base + std::to_string(channel) + ".wav");
  return names;
}

// The engine's result for a file that it has read.
Outcome Edit(const Options& options, RWave& wave, FileMessages& messages,
             const wavefile::EditProgress& progress) {
  switch (options.command) {
    case Command::Strip: {
      // After an earlier strip the backup holds the original and the file its stripped
      // copy: replacing the backup would throw the original away. Only --replace says so.
      const std::string backup = BackupNameOf(wave.FileName);
      if (!options.replace && platform::FileExists(backup)) {
        messages.Add({"Fehler", "Die Sicherung  \"" + backup +
                                    "\"  einer früheren Bearbeitung ist noch da; sie ist "
                                    "vielleicht das Original. Die Datei wird nicht bearbeitet "
                                    "(mit --replace geht die Sicherung in den Papierkorb)."});
        return Outcome::Failed;
      }
      const int rc = StripSilence(wave, kSilenceThreshold, progress);
      if (rc == wavefile::kEditCancelled) return Outcome::RolledBack;
      // Left as it was, after the engine's message: nothing went wrong.
      if (rc == kStripNothingToCut || rc == kStripOnlySilence) return Outcome::Skipped;
      return rc == 0 ? Outcome::Done : Outcome::Failed;
    }
    case Command::Split: {
      const std::optional<std::uint64_t> frame = FrameAt(*options.at, wave.Hdr.nSamplesPerSec);
      if (!frame) {
        messages.Add({"Meldung", "Die Stelle liegt hinter dem Ende der Datei."});
        return Outcome::Failed;
      }
      // Parts that could not be written are removed again: both must be there.
      const int rc = SplitWaveFile(wave, *frame, progress);
      if (rc == wavefile::kEditCancelled) return Outcome::RolledBack;
      return rc == 0 && AllExist(SplitPartNames(wave)) ? Outcome::Done : Outcome::Failed;
    }
    case Command::Extract: {
      // A folder holds mono and stereo files beside the multichannel ones.
      if (wave.Hdr.nChannels == 1) {
        messages.Add({"Information", "übersprungen: die Datei hat nur einen Kanal."});
        return Outcome::Skipped;
      }
      const int rc = WFextractClosedMultichannelFileToMono(wave, progress);
      if (rc == wavefile::kEditCancelled) return Outcome::RolledBack;
      // Lack of room ends the extraction with 0 after a message: every channel must be there.
      return rc == 0 && AllExist(ChannelNames(wave)) ? Outcome::Done : Outcome::Failed;
    }
    case Command::Report:
      break;
  }
  return Outcome::Failed;
}

// The engine names files by the paths the window shows ("Z:\\srv\\take_1.wav"); on the
// command line they are named as the shell does. Outputs lie in the file's own folder.
void NameFilesNatively(std::vector<FileMessage>& messages, const std::string& programPath,
                       const std::string& nativePath) {
  const std::size_t programCut = programPath.find_last_of('\\');
  const std::size_t nativeCut = nativePath.find_last_of('/');
  // Without a folder on both sides there is nothing to exchange, and the messages stay as they
  // are.
  if (programCut == std::string::npos || nativeCut == std::string::npos) return;
  const std::string programFolder = programPath.substr(0, programCut + 1);
  const std::string nativeFolder = nativePath.substr(0, nativeCut + 1);
  for (FileMessage& message : messages) {
    std::string& text = message.text;
    for (std::size_t at = 0; (at = text.find(programFolder, at)) != std::string::npos;) {
      text.replace(at, programFolder.size(), nativeFolder);
      // Goes on behind the inserted folder, so the new text is never searched again and the loop
      // ends even if one folder name contains the other.
      at += nativeFolder.size();
    }
  }
}

// A file that cannot be examined counts as 0 bytes; it is still handed to the edit, which then
// reports its own error.
std::uint64_t FileBytes(const std::string& nativePath) {
  struct stat info {};
  return stat(nativePath.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

FileEdit EditFile(const Options& options, const std::string& nativePath, std::uint64_t fileBytes,
                  const std::function<void(std::uint64_t)>& bytesDone) {
  FileEdit result;
  FileMessages messages;
  const std::string absolutePath = std::filesystem::absolute(nativePath).string();
  const std::optional<std::string> programPath = platform::ToProgramPath(absolutePath);
  if (!programPath) {
    messages.Add({"Fehler",
                  "Der Name enthält einen Backslash oder ein Steuerzeichen; das Programm kann "
                  "ihn nicht bearbeiten."});
  } else {
    wavefile::PagedRecord record(kFirstSamplesBytes);
    RWave& wave = record.Wave();
    wave.FileName = *programPath;
    const int rc = ReadWaveFile(wave);
    if (rc == 0) {
      // The bar counts a file's bytes; the edit counts its own work, in its own units.
      const wavefile::EditProgress progress = [&](std::uint64_t done, std::uint64_t total) {
        bytesDone(total == 0
                      ? 0
                      : static_cast<std::uint64_t>(static_cast<double>(fileBytes) * done / total));
        return !Interrupted();
      };
      ReplacedFiles replaced;
      result.outcome = Edit(options, wave, messages, progress);
      if (result.outcome == Outcome::RolledBack) {
        replaced.PutBack();
        messages.Add({"Information",
                      "unterbrochen: die Bearbeitung ist zurückgenommen, die "
                      "Datei ist wie vorher."});
      }
    } else if (messages.Messages().empty()) {
      messages.Add(
          {"Fehler", "Die Datei kann nicht gelesen werden (Code " + std::to_string(rc) + ")."});
    }
  }
  if (result.outcome == Outcome::Failed && messages.Messages().empty())
    messages.Add({"Fehler", "Die Datei wurde nicht bearbeitet."});
  result.messages = messages.Messages();
  if (programPath) NameFilesNatively(result.messages, *programPath, absolutePath);
  return result;
}

// The worker threads draw files from a shared counter while the calling thread only keeps the
// progress display moving. The result is formed after all workers have ended.
RunCounts RunEdits(const Options& options, const std::vector<std::string>& files,
                   Progress& progress) {
  unsigned jobs =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // No more threads than files: 8 cores and 3 files give 3. At least one is started even for an
  // empty list; it ends at once and so releases the wait below.
  jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, std::max<std::size_t>(1, files.size())));

  // A non-empty entry names the file whose edit writes this one. The list is complete before the
  // threads start and is only read afterwards, so it needs no lock.
  const std::vector<std::string> writers = WritersOf(options.command, files);
  std::atomic<std::size_t> next{0};
  std::atomic<unsigned> running{jobs};
  std::mutex mutex;
  std::condition_variable allDone;

  auto work = [&](unsigned worker) {
    for (;;) {
      // The atomic step gives each index to exactly one worker.
      const std::size_t index = next.fetch_add(1);
      if (index >= files.size()) break;
      const std::string& path = files[index];
      const std::uint64_t bytes = FileBytes(path);
      // After an interruption the remaining files are still drawn and reported as not started, so
      // each file gets its FileDone.
      if (Interrupted()) {
        progress.FileDone(worker, path, 0, Outcome::NotStarted, {});
        continue;
      }
      // Keeps an input from being edited while another file's edit writes it.
      if (!writers[index].empty()) {
        progress.FileDone(
            worker, path, bytes, Outcome::Skipped,
            {{"Information",
              "übersprungen: diese Datei schreibt die Bearbeitung von " + writers[index] + "."}});
        continue;
      }
      FileEdit edit = EditFile(options, path, bytes, [&progress, worker](std::uint64_t done) {
        progress.SetBytesInHand(worker, done);
      });
      // A file that was rolled back adds no bytes, as its work has been undone.
      progress.FileDone(worker, path, edit.outcome == Outcome::RolledBack ? 0 : bytes, edit.outcome,
                        edit.messages);
    }
    // The count changes under the mutex, so the last notification cannot fall between the waiting
    // thread's check and its sleep.
    std::lock_guard lock(mutex);
    if (--running == 0) allDone.notify_all();
  };

  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < jobs; ++worker) threads.emplace_back(work, worker);
  {
    std::unique_lock lock(mutex);
    while (!allDone.wait_for(lock, std::chrono::milliseconds(200), [&] { return running == 0; })) {
      // Released during the tick, so that a worker that finishes meanwhile does not have to wait
      // for the display.
      lock.unlock();
      progress.Tick();
      lock.lock();
    }
  }
  // A count of 0 does not mean that the threads have returned. They use this function's locals,
  // and destroying a thread that was not joined would end the program.
  for (std::thread& thread : threads) thread.join();
  return progress.Finish(Interrupted());
}

}  // namespace batch
