// What sox and libsndfile make of a file we wrote: a written file is only right when other
// programs read it with the format and length we meant.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "wavefile/sample_widths.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace testing_support {

// `count` bytes of a written file from `at`; fewer at its end.
inline std::string FileBytesAt(const std::string& nativePath, std::uint64_t at, std::size_t count) {
  std::ifstream in(nativePath, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// The little-endian 64-bit field at `at` (the sizes of "ds64").
inline std::uint64_t U64At(const std::string& bytes, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

struct PeerView {
  int channels;
  std::uint32_t rate;
  std::uint32_t frames;
  // libsndfile warns about some valid files (an extensible format without "fact"); those
  // tests check its reading but not its silence.
  bool expectNoComplaint = true;
  PeerCoding coding = {"16-bit", "16-bit Signed Integer PCM", 0x00010002};
};

inline bool PeersInstalled() {
  static const bool installed =
      std::system("(command -v sox && command -v soxi && command -v sndfile-info) >/dev/null") == 0;
  return installed;
}

#define SKIP_WITHOUT_PEERS()                                                       \
  do {                                                                             \
    if (!::testing_support::PeersInstalled())                                      \
      GTEST_SKIP() << "sox, soxi or sndfile-info is not installed (scripts/setup " \
                      "installs them)";                                            \
  } while (false)

inline void ExpectPeersRead(const std::string& nativePath, const PeerView& view) {
  SCOPED_TRACE(nativePath);
  SKIP_WITHOUT_PEERS();
  if (!view.coding.soxPrecision.empty()) {
    const std::string soxi = RunCommand("soxi '" + nativePath + "'");
    EXPECT_NE(soxi.find("Channels       : " + std::to_string(view.channels) + "\n"),
              std::string::npos)
        << soxi;
    EXPECT_NE(soxi.find("Sample Rate    : " + std::to_string(view.rate) + "\n"), std::string::npos)
        << soxi;
    EXPECT_NE(soxi.find("Precision      : " + view.coding.soxPrecision + "\n"), std::string::npos)
        << soxi;
    EXPECT_NE(soxi.find("Sample Encoding: " + view.coding.soxEncoding + "\n"), std::string::npos)
        << soxi;
    // sox leaves the duration out for a file without samples.
    if (view.frames > 0) {
      EXPECT_NE(soxi.find("= " + std::to_string(view.frames) + " samples"), std::string::npos)
          << soxi;
    } else {
      EXPECT_EQ(soxi.find("Duration"), std::string::npos) << soxi;
    }
  }

  const std::string info = RunCommand("sndfile-info '" + nativePath + "'");
  EXPECT_TRUE(
      std::regex_search(info, std::regex("\nFrames +: " + std::to_string(view.frames) + "\n")))
      << info;
  EXPECT_TRUE(
      std::regex_search(info, std::regex("\nChannels +: " + std::to_string(view.channels) + "\n")))
      << info;
  char format[16];
  std::snprintf(format, sizeof format, "0x%08X", view.coding.sndfileFormat);
  EXPECT_TRUE(std::regex_search(info, std::regex("\nFormat +: " + std::string(format) + "\n")))
      << info;
  if (view.expectNoComplaint) {
    // A chunk's length is that of its content, a pad byte follows odd content; libsndfile
    // warns of every odd "data" length all the same, padded or not.
    const std::string oddData = "*** 'data' chunk should be an even number of bytes in length.\n";
    std::string rest = info;
    if (const auto at = rest.find(oddData); at != std::string::npos) rest.erase(at, oddData.size());
    EXPECT_EQ(rest.find("hould"), std::string::npos) << "no complaint such as 'should be':\n"
                                                     << info;
  }
}

inline bool LargeFilePeersInstalled() {
  static const bool installed =
      std::system(
          "(command -v ffprobe && command -v sndfile-info && command -v mediainfo) >/dev/null") ==
      0;
  return installed;
}

// What ffprobe, sndfile-info and mediainfo read of a file past 4 GiB (or of any file): its
// container, channels and frames, from the header alone, so that a sparse file does. `rf64`
// says whether the file is meant to be RF64 or plain RIFF.
inline void ExpectLargeFilePeersRead(const std::string& nativePath, bool rf64, int channels,
                                     std::uint64_t frames) {
  SCOPED_TRACE(nativePath);
  if (!LargeFilePeersInstalled())
    GTEST_SKIP() << "ffprobe, sndfile-info or mediainfo is not installed (scripts/setup "
                    "installs them)";
  const std::string probe =
      RunCommand("ffprobe -v error -show_entries stream=channels,duration_ts -of default=nw=1 '" +
                 nativePath + "'");
  EXPECT_EQ(probe, "channels=" + std::to_string(channels) +
                       "\nduration_ts=" + std::to_string(frames) + "\n");

  const std::string info = RunCommand("sndfile-info '" + nativePath + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("\nFrames +: " + std::to_string(frames) + "\n")))
      << info;
  EXPECT_TRUE(
      std::regex_search(info, std::regex("\nChannels +: " + std::to_string(channels) + "\n")))
      << info;
  // The major format: 0x22 RF64, 0x01 WAV.
  EXPECT_TRUE(
      std::regex_search(info, std::regex(rf64 ? "\nFormat +: 0x0022" : "\nFormat +: 0x0001")))
      << info;
  EXPECT_EQ(info.find("hould"), std::string::npos) << info;

  const std::string media = RunCommand(
      "mediainfo --Inform='General;%Format%|%Format_Profile%|\nAudio;%Channels%|%SamplingCount%' "
      "'" +
      nativePath + "'");
  EXPECT_EQ(media, std::string("Wave|") + (rf64 ? "RF64" : "") + "|" + std::to_string(channels) +
                       "|" + std::to_string(frames) + "\n");
}

// The sample data sox makes of a file with an effect ("trim 10s =20s", "remix 3"), written
// to `nativeTarget` in the source's coding, without dither. sox says nothing but the
// warning it gives for every file of that coding.
inline std::string SoxSamples(const std::string& nativeSource, const std::string& effect,
                              const std::string& nativeTarget, const PeerCoding& coding) {
  const std::string out =
      RunCommand("sox -D '" + nativeSource + "' '" + nativeTarget + "' " + effect);
  EXPECT_EQ(out, coding.soxReadWarning) << "sox " << effect;
  return DataChunkOf(ReadNative(nativeTarget));
}

}  // namespace testing_support
