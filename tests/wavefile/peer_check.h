// What sox and libsndfile make of a file we wrote: a written file is only right when other
// programs read it with the format and length we meant.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "wavefile/wave_fixture.h"

namespace testing_support {

struct PeerView {
  int channels;
  std::uint32_t rate;
  std::uint32_t frames;
  // libsndfile warns about some valid files (an extensible format without "fact"); those
  // tests check its reading but not its silence.
  bool expectNoComplaint = true;
};

inline void ExpectPeersRead(const std::string& nativePath, const PeerView& view) {
  SCOPED_TRACE(nativePath);
  const std::string soxi = RunCommand("soxi '" + nativePath + "'");
  EXPECT_NE(soxi.find("Channels       : " + std::to_string(view.channels) + "\n"),
            std::string::npos)
      << soxi;
  EXPECT_NE(soxi.find("Sample Rate    : " + std::to_string(view.rate) + "\n"), std::string::npos)
      << soxi;
  EXPECT_NE(soxi.find("Precision      : 16-bit"), std::string::npos) << soxi;
  // sox leaves the duration out for a file without samples.
  if (view.frames > 0) {
    EXPECT_NE(soxi.find("= " + std::to_string(view.frames) + " samples"), std::string::npos)
        << soxi;
  } else {
    EXPECT_EQ(soxi.find("Duration"), std::string::npos) << soxi;
  }

  const std::string info = RunCommand("sndfile-info '" + nativePath + "'");
  EXPECT_TRUE(
      std::regex_search(info, std::regex("\nFrames +: " + std::to_string(view.frames) + "\n")))
      << info;
  EXPECT_TRUE(
      std::regex_search(info, std::regex("\nChannels +: " + std::to_string(view.channels) + "\n")))
      << info;
  if (view.expectNoComplaint) {
    EXPECT_EQ(info.find("hould"), std::string::npos) << "no complaint such as 'should be':\n"
                                                     << info;
  }
}

}  // namespace testing_support
