// Long edits (strip, split, extraction) tell how far they are and stop between blocks when
// asked: what they report, and a stop at any report that leaves the folder byte for byte as
// it was, with nothing in the trash and no box.
#include <filesystem>
#include <functional>
#include <map>

#include "platform/io_status.h"
#include "wavefile/edit_progress.h"
#include "wavefile/extract.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;
using wavefile::EditProgress;
using wavefile::kEditCancelled;

namespace {

struct Report {
  std::uint64_t done;
  std::uint64_t total;
};

struct EditCase {
  const char* name;
  std::function<std::string()> image;  // the source file
  std::uint64_t total;                 // the work the edit reports in all
  std::function<int(RWave&, const EditProgress&)> run;
};

// Silence, a sound, silence: the scans read many 4096-byte blocks from both ends.
std::string QuietLoudQuiet() {
  std::vector<std::int16_t> samples(200000, 0);
  for (std::size_t i = 50000; i < 150000; ++i) samples[i] = (i % 2) ? 3000 : -3000;
  return PcmFile(1, samples);
}

std::string Frames16(std::uint16_t channels, std::size_t frames) {
  return PcmFile(channels, DistinctSamples(frames * channels));
}

const std::vector<EditCase>& Cases() {
  static const std::vector<EditCase> cases = {
      {"strip", QuietLoudQuiet, 400000,
       [](RWave& W, const EditProgress& p) { return StripSilence(W, 24, p); }},
      // 12 MB: the second part is copied in more than one piece.
      {"split", [] { return Frames16(2, 3000000); }, 12000000,
       [](RWave& W, const EditProgress& p) { return SplitWaveFile(W, 1000000, p); }},
      // Three blocks of 131,072 frames.
      {"extract", [] { return Frames16(2, 300000); }, 1200000,
       [](RWave& W, const EditProgress& p) { return WFextractClosedMultichannelFileToMono(W, p); }},
      // Two passes over the source, 256 channels and then 44: a stop in the second pass
      // takes the first pass's files too.
      {"extract in two passes", [] { return Frames16(300, 1000); }, 2 * 600000,
       [](RWave& W, const EditProgress& p) { return WFextractClosedMultichannelFileToMono(W, p); }},
  };
  return cases;
}

// A file's size and FNV-1a checksum: short enough to print when folders differ.
std::string Checksum(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return std::to_string(bytes.size()) + " bytes, " + std::to_string(hash);
}

class EditProgressTest : public WaveTest {
 protected:
  // Every file below the drive's folder with its checksum.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.native()))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(drive.native()).string()] =
            Checksum(ReadNative(entry.path().string()));
    return files;
  }
  // A folder that holds only the source, read as the window reads it.
  void Start(const EditCase& c) {
    for (const auto& entry : std::filesystem::directory_iterator(drive.native()))
      std::filesystem::remove_all(entry.path());
    Put("take.wav", c.image());
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
  }
};

TEST_F(EditProgressTest, ReportsGrowToTheTotalAndNeverGoBack) {
  for (const EditCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Start(c);
    const auto before = Folder();
    std::vector<Report> reports;
    EXPECT_EQ(c.run(W,
                    [&](std::uint64_t done, std::uint64_t total) {
                      reports.push_back({done, total});
                      return true;
                    }),
              0);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_NE(Folder(), before);  // the edit did its work
    ASSERT_GE(reports.size(), 3u);
    std::uint64_t last = 0;
    for (const Report& r : reports) {
      EXPECT_EQ(r.total, c.total);
      EXPECT_GE(r.done, last);
      EXPECT_LE(r.done, r.total);
      last = r.done;
    }
    EXPECT_EQ(reports.back().done, c.total);
  }
}

TEST_F(EditProgressTest, StopAtAnyReportLeavesTheFolderAsItWas) {
  for (const EditCase& c : Cases()) {
    // How many times the edit asks when it runs to the end.
    Start(c);
    std::size_t reports = 0;
    ASSERT_EQ(c.run(W, [&](std::uint64_t, std::uint64_t) { return ++reports, true; }), 0);
    // Every report of the small cases; first, middle and last of the long ones and some more.
    std::vector<std::size_t> stops;
    const std::size_t step = reports <= 16 ? 1 : reports / 7;
    for (std::size_t k = 0; k < reports; k += step) stops.push_back(k);
    stops.push_back(reports / 2);
    stops.push_back(reports - 1);
    for (const std::size_t stop : stops) {
      SCOPED_TRACE(std::string(c.name) + ", stopped at report " + std::to_string(stop) + " of " +
                   std::to_string(reports));
      Start(c);
      const auto before = Folder();
      std::size_t asked = 0;
      EXPECT_EQ(c.run(W, [&](std::uint64_t, std::uint64_t) { return asked++ != stop; }),
                kEditCancelled);
      EXPECT_EQ(asked, stop + 1);  // nothing asked after the stop
      EXPECT_EQ(Folder(), before);
      EXPECT_FALSE(std::filesystem::exists(dataHome.trash()));
      EXPECT_TRUE(sink.Boxes().empty());
      EXPECT_FALSE(W.f.IsOpen());
      EXPECT_EQ(platform::IOResult(), 0);
    }
  }
}

// The count behind the reports: clamped to the total, and silent once stopped.
TEST(EditProgressCount, ClampsToTheTotalAndAsksNoMoreOnceStopped) {
  std::vector<Report> reports;
  bool answer = true;
  const EditProgress progress = [&](std::uint64_t done, std::uint64_t total) {
    reports.push_back({done, total});
    return answer;
  };
  wavefile::EditProgressCount count(progress, 100);
  EXPECT_TRUE(count.Advance(60));
  EXPECT_TRUE(count.Advance(60));  // past the total: stays at it
  answer = false;
  EXPECT_FALSE(count.Complete());
  EXPECT_TRUE(count.Stopped());
  answer = true;
  EXPECT_FALSE(count.Advance(1));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].done, 60u);
  EXPECT_EQ(reports[1].done, 100u);
  EXPECT_EQ(reports[2].done, 100u);
  for (const Report& r : reports) EXPECT_EQ(r.total, 100u);

  wavefile::EditProgressCount silent({}, 10);  // no callback: always goes on
  EXPECT_TRUE(silent.Advance(5));
  EXPECT_TRUE(silent.Complete());
}

}  // namespace
