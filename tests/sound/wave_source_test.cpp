// Reading WAVE headers for playback: every coding the service plays, and broken files
// that must fail with a text instead of playing garbage or reading past the end.
#include "sound/wave_source.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <random>

#include "support/in_memory_sound_service.h"
#include "support/special_files.h"
#include "support/temp_drive.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace sound {
namespace {

using testing_support::Chunk;
using testing_support::Ds64Content;
using testing_support::ExtensibleFmtContent;
using testing_support::FmtContent;
using testing_support::Rf64Image;
using testing_support::RiffImage;
using testing_support::U16;
using testing_support::U32;

// Builds WAVE images in memory or on a temporary drive, opens them as a WaveSource and checks the
// layout found and the bytes ReadData delivers. Opening gives either a source or null with a text
// in the error string; the layout then says where the samples lie and how many whole frames there
// are. StartAtFrame moves the beginning of that range, and ReadData offsets count from it. The
// fixture tests at the end put the same files through ReadWaveFile as well, and through the
// in-memory sound service, so that reader and player agree on the samples.
std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Lets the tests write images as strings. Null means refused, with the reason in `error`.
std::unique_ptr<WaveSource> FromImage(const std::string& image, std::string& error) {
  return WaveSource::FromImage(Bytes(image), error);
}

struct CodingCase {
  const char* name;
  std::string fmt;
  SampleCoding coding;
  std::uint32_t bytesPerSample;
  std::uint32_t channelMask = 0;  // the speakers an extensible format names
};

TEST(WaveSource, ReadsEveryPlayableCoding) {
  // The 20-bit case replaces just the last two bytes of the format, the bits per sample, and keeps
  // the block align of 6. Two channels therefore still take 3 bytes each, and the coding is Int24.
  const std::vector<CodingCase> cases = {
      {"8-bit", FmtContent(2, 22050, 8), SampleCoding::Unsigned8, 1},
      {"16-bit", FmtContent(2, 22050, 16), SampleCoding::Int16, 2},
      {"24-bit", FmtContent(2, 22050, 24), SampleCoding::Int24, 3},
      {"20-bit in 24", FmtContent(2, 22050, 24).substr(0, 14) + U16(20), SampleCoding::Int24, 3},
      {"32-bit", FmtContent(2, 22050, 32), SampleCoding::Int32, 4},
      {"float", FmtContent(2, 22050, 32, 3), SampleCoding::Float32, 4},
      {"double", FmtContent(2, 22050, 64, 3), SampleCoding::Float64, 8},
      {"mu-law", FmtContent(2, 22050, 8, 7), SampleCoding::MuLaw, 1},
      {"A-law", FmtContent(2, 22050, 8, 6), SampleCoding::ALaw, 1},
      {"extensible 24", ExtensibleFmtContent(2, 22050, 24, 3, 1), SampleCoding::Int24, 3, 3},
      {"extensible float, side speakers", ExtensibleFmtContent(2, 22050, 32, 0x600, 3),
       SampleCoding::Float32, 4, 0x600},
  };
  for (const CodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly 100 stereo frames in each coding: 16-bit gives 2 * 2 * 100 = 400 bytes, 24-bit gives
    // 600. A wrong sample width would show up in FrameCount().
    const std::string samples(c.bytesPerSample * 2 * 100, '\x11');
    std::string error;
    auto source = FromImage(RiffImage({{"fmt ", c.fmt}, {"data", samples}}), error);
    ASSERT_NE(source, nullptr) << error;
    const WaveLayout& layout = source->Layout();
    EXPECT_EQ(layout.coding, c.coding);
    EXPECT_EQ(layout.channels, 2);
    EXPECT_EQ(layout.sampleRate, 22050u);
    EXPECT_EQ(layout.bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(layout.FrameCount(), 100u);
    EXPECT_EQ(layout.channelMask, c.channelMask);
  }
}

TEST(WaveSource, RefusesWhatItCannotPlayWithAText) {
  const std::string pcm = FmtContent(1, 8000, 16);
  const std::string data(64, '\0');
  // Several cases damage one field of an otherwise valid format. The cut at 30 bytes leaves 10 of
  // the 16 format bytes after the 12-byte RIFF header and the 8-byte chunk header. 12 bits in a
  // 3-byte sample are refused, although 20 bits in 3 bytes play. A block align of 7 cannot be
  // shared out among 3 channels.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"junk", std::string(100, 'x')},
      {"RIFF without WAVE", "RIFF" + U32(4) + "AVI "},
      {"no fmt", RiffImage({{"data", data}})},
      {"no data", RiffImage({{"fmt ", pcm}})},
      {"fmt too short", RiffImage({{"fmt ", pcm.substr(0, 10)}, {"data", data}})},
      {"fmt cut by end of file", RiffImage({{"fmt ", pcm, 16}}).substr(0, 30)},
      {"MP3", RiffImage({{"fmt ", FmtContent(1, 8000, 0, 0x55)}, {"data", data}})},
      {"16-bit float", RiffImage({{"fmt ", FmtContent(1, 8000, 16, 3)}, {"data", data}})},
      {"12-bit in 24",
       RiffImage({{"fmt ", FmtContent(1, 8000, 24).substr(0, 14) + U16(12)}, {"data", data}})},
      {"unknown extensible",
       RiffImage({{"fmt ", ExtensibleFmtContent(1, 8000, 16, 4, 0x55)}, {"data", data}})},
      // As the reader sees it: the sub-format is only there when cbSize says so.
      {"extensible with cbSize 0",
       RiffImage({{"fmt ", ExtensibleFmtContent(1, 8000, 16, 4).replace(16, 2, U16(0))},
                  {"data", data}})},
      {"no channels", RiffImage({{"fmt ", FmtContent(0, 8000, 16)}, {"data", data}})},
      {"no rate", RiffImage({{"fmt ", FmtContent(1, 0, 16)}, {"data", data}})},
      {"block align not a multiple of channels",
       RiffImage(
           {{"fmt ", FmtContent(3, 8000, 16).substr(0, 12) + U16(7) + U16(16)}, {"data", data}})},
  };
  for (const auto& [name, image] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(FromImage(image, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST(WaveSource, FindsDataBehindOtherChunksAndCutsItToTheFile) {
  std::string error;
  // An odd chunk with its pad byte before "fmt ", and a "data" length that runs past the
  // end with half a frame at the end: 3 whole stereo 16-bit frames remain.
  const std::string withFmtFirst =
      RiffImage({{"junk", "abc"}, {"fmt ", FmtContent(2, 8000, 16)}}, true) + "data" + U32(4000) +
      std::string(14, '\x22');
  // The "data" chunk claims 4000 bytes but 14 follow; at 4 bytes a frame, 12 of them count and the
  // last 2 are dropped.
  auto source = FromImage(withFmtFirst, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->Layout().FrameCount(), 3u);
  std::vector<std::uint8_t> buffer(100, 0);
  // A read returns what is left of the 12 sample bytes, however much is asked for: 12 from offset
  // 0, 4 from offset 8, and 0 at the end or far beyond it.
  EXPECT_EQ(source->ReadData(0, buffer.data(), buffer.size()), 12u);
  EXPECT_EQ(source->ReadData(8, buffer.data(), buffer.size()), 4u);
  EXPECT_EQ(source->ReadData(12, buffer.data(), buffer.size()), 0u);
  EXPECT_EQ(source->ReadData(1u << 31, buffer.data(), buffer.size()), 0u);

  // Here the samples come before the frame size is known, so the cut to whole frames has to wait
  // for "fmt ": 8 bytes, 4 a frame, make 2 frames.
  const std::string dataFirst = RiffImage(
      {{"data", std::string(8, '\x22')}, {"LIST", "abc"}, {"fmt ", FmtContent(2, 8000, 16)}}, true);
  source = FromImage(dataFirst, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->Layout().FrameCount(), 2u);
}

TEST(WaveSource, DurationComesFromFramesAndRateWithoutOverflow) {
  WaveLayout layout;
  layout.sampleRate = 44100;
  layout.frameBytes = 4;
  // 264600 bytes are 66150 frames, one and a half seconds at 44100 Hz.
  layout.dataBytes = 44100 * 4 * 3 / 2;
  EXPECT_EQ(layout.Duration(), std::chrono::milliseconds(1500));
  layout.sampleRate = 8000;
  layout.frameBytes = 1;
  // The largest 32-bit length with one byte a frame. The expected count is in microseconds, and
  // 4294967295 * 1000000 needs 64-bit arithmetic before the division by 8000.
  layout.dataBytes = 0xFFFFFFFFull;
  EXPECT_EQ(layout.Duration().count(), 536870911875);  // 4294967295 / 8000 s
}

TEST(WaveSource, StartsAtAFrameOrRefusesOnePastTheEnd) {
  // 16-bit stereo, 5 frames, each sample holding its frame and channel.
  std::string data;
  // Frame 2 holds 20 and 21, for instance, so the first sample read tells which frame the source
  // begins at.
  for (int frame = 0; frame < 5; ++frame)
    data += U16(static_cast<std::uint16_t>(frame * 10)) +
            U16(static_cast<std::uint16_t>(frame * 10 + 1));
  const std::string image = RiffImage({{"fmt ", FmtContent(2, 8000, 16)}, {"data", data}});
  struct Case {
    std::uint64_t frame;
    bool accepted;
    std::uint64_t framesLeft;
    std::uint16_t firstSample;
  };
  // Frame 4 is the last of the five, so 5 is the first one refused. A refusal leaves the source as
  // it was, with all 5 frames and sample 0 in front.
  for (const Case& c : std::vector<Case>{{0, true, 5, 0},
                                         {2, true, 3, 20},
                                         {4, true, 1, 40},
                                         {5, false, 5, 0},
                                         {99, false, 5, 0}}) {
    SCOPED_TRACE(c.frame);
    std::string error;
    // Opened anew for each case, because StartAtFrame changes the source's layout.
    auto source = FromImage(image, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->StartAtFrame(c.frame, error), c.accepted);
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(source->Layout().FrameCount(), c.framesLeft);
    // One frame at 8000 Hz lasts 125 microseconds, so the duration covers only the frames still to
    // play.
    EXPECT_EQ(source->Layout().Duration(), std::chrono::microseconds(c.framesLeft * 125));
    std::uint8_t first[2] = {};
    // Offset 0 is the start frame here, not the beginning of the file's samples.
    ASSERT_EQ(source->ReadData(0, first, 2), 2u);
    EXPECT_EQ(first[0] | first[1] << 8, c.firstSample);
    // Nothing beyond the file's own end is read.
    std::vector<std::uint8_t> all(64);
    // The read asks for 64 bytes, more than the 20 the file has. Starting at frame 2 it must give
    // 3 * 4 = 12; a limit still taken from the full length would run past the samples.
    EXPECT_EQ(source->ReadData(0, all.data(), all.size()), c.framesLeft * 4);
  }
}

TEST(WaveSource, OpensFilesThroughTheDriveMap) {
  testing_support::TempDrive drive;
  // 800 mono samples at 8000 Hz make the 100 ms checked below.
  testing_support::WriteNative(drive.nativePath("tone.wav"),
                               testing_support::PcmFile(1, std::vector<std::int16_t>(800), 8000));
  std::string error;
  auto source = WaveSource::OpenFile(drive.path("tone.wav"), error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->Layout().Duration(), std::chrono::milliseconds(100));

  for (const std::string& path :
       {drive.path("missing.wav"), drive.path(""), std::string("Q:\\x.wav")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(WaveSource::OpenFile(path, error), nullptr);
    // The text has to name the path as the caller gave it, in drive-letter form.
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

// Space on a ".wav" that is a named pipe, a socket or a device: the play fails at once
// with a text that says what the file is, instead of waiting for a writer.
TEST(WaveSource, RefusesSpecialFilesWithoutWaiting) {
  testing_support::TempDrive drive;
  testing_support::MakeNamedPipe(drive.nativePath("pipe.wav"));
  testing_support::MakeSocketFile(drive.nativePath("socket.wav"));
  testing_support::MakeDeviceLink(drive.nativePath("device.wav"));
  for (const char* name : {"pipe.wav", "socket.wav", "device.wav"}) {
    SCOPED_TRACE(name);
    // Fresh for each name, so neither a source nor a text from the previous round can meet the
    // checks.
    std::unique_ptr<WaveSource> source;
    std::string error;
    const bool prompt = testing_support::ReturnsWithoutWaitingForAWriter(
        drive.nativePath("pipe.wav"),
        [&] { source = WaveSource::OpenFile(drive.path(name), error); });
    EXPECT_TRUE(prompt) << "the open waited for a writer";
    EXPECT_EQ(source, nullptr);
    // The same sentence is expected for all three kinds of file; only the path in front differs.
    EXPECT_EQ(error, drive.path(name) +
                         ": Das ist keine gewöhnliche Datei (sondern eine benannte Pipe, ein "
                         "Gerät oder ein Socket); sie wird nicht geöffnet.");
  }
}

TEST(WaveSource, SurvivesRandomDamageToAValidFile) {
  const std::string valid =
      RiffImage({{"fmt ", FmtContent(2, 8000, 16)}, {"data", std::string(400, '\x01')}});
  // A fixed seed gives the same sequence of damaged images in each run, so a failing round can be
  // repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    // The + 1 lets the length reach the whole file as well as 0, so some images are damaged
    // without being cut.
    std::string image = valid.substr(0, random() % (valid.size() + 1));
    // Up to five bytes are overwritten. An empty image is left alone, since the modulo by its size
    // would divide by zero.
    for (int flips = random() % 6; flips > 0 && !image.empty(); --flips) {
      image[random() % image.size()] = char(random());
    }
    std::string error;
    auto source = FromImage(image, error);
    // Refusing a damaged file is a valid outcome; only accepted ones have a layout to check.
    if (!source) continue;
    const WaveLayout& layout = source->Layout();
    // These two rules let a player trust the layout: the samples end within the image, and they
    // hold whole frames only.
    ASSERT_LE(layout.dataOffset + layout.dataBytes, image.size());
    ASSERT_EQ(layout.dataBytes % layout.frameBytes, 0u);
  }
}

// The player takes a file's samples from where the reader found them, whatever the chunks
// around them look like.
class WaveSourceAndReader : public testing_support::WaveTest {};

TEST_F(WaveSourceAndReader, FindTheSameSamples) {
  const std::string fmt = FmtContent(2, 8000, 16);
  const std::string samples = testing_support::Samples16(testing_support::DistinctSamples(40));
  // In an RF64 or BW64 file a chunk length of 0xFFFFFFFF stands for the 64-bit one in "ds64": the
  // data length there, or a table entry such as the 4 bytes of "LIST", without which the following
  // "data" could not be found. Any other length in the chunk header wins, so the 999999 in "ds64"
  // is ignored. In a plain RIFF file, a data length of 0xFFFFFFFF or 0 means that the samples run
  // to the end of the file. Of two data chunks the first one counts.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"fmt and data", RiffImage({{"fmt ", fmt}, {"data", samples}})},
      {"odd chunk with its pad byte",
       RiffImage({{"note", "abc"}, {"fmt ", fmt}, {"data", samples}}, true)},
      {"odd chunk without a pad byte",
       RiffImage({{"note", "abc"}, {"fmt ", fmt}, {"data", samples}})},
      {"data before fmt", RiffImage({{"data", samples}, {"LIST", "INFOx"}, {"fmt ", fmt}}, true)},
      {"data length past the end", RiffImage({{"fmt ", fmt}, {"data", samples, 1000000}})},
      {"half a frame at the end", RiffImage({{"fmt ", fmt}, {"data", samples + "xy", 1000}})},
      {"odd chunk without a pad byte before cut data",
       RiffImage({{"fmt ", fmt}, {"note", "odd"}, {"data", samples, 1000000}})},
      {"other chunk cut at the end",
       RiffImage({{"fmt ", fmt}, {"data", samples}, {"LIST", "INFOISFT", 0xFFFFFFF0}})},
      {"two data chunks", RiffImage({{"fmt ", fmt}, {"data", samples}, {"data", "abcd"}})},
      {"RF64", Rf64Image({{"ds64", Ds64Content(0, samples.size(), 40)},
                          {"fmt ", fmt},
                          {"data", samples, 0xFFFFFFFF},
                          {"LIST", "INFO"}})},
      {"BW64 with a table entry",
       Rf64Image({{"ds64", Ds64Content(0, samples.size(), 40, {{"LIST", 4}})},
                  {"fmt ", fmt},
                  {"LIST", "INFO", 0xFFFFFFFF},
                  {"data", samples, 0xFFFFFFFF}},
                 "BW64")},
      {"RF64 data length in its header", Rf64Image({{"ds64", Ds64Content(0, 999999, 40)},
                                                    {"fmt ", fmt},
                                                    {"data", samples},
                                                    {"LIST", "INFO"}})},
      {"streamed, data length 0xFFFFFFFF",
       RiffImage({{"fmt ", fmt}, {"data", samples, 0xFFFFFFFF}})},
      {"streamed, data length 0", RiffImage({{"fmt ", fmt}, {"data", samples, 0}})},
  };
  for (const auto& [name, image] : cases) {
    SCOPED_TRACE(name);
    Put("f.wav", image);
    // Fills W with the header, data offset and data size that the layout is compared with, so it
    // has to run before those checks.
    ASSERT_EQ(ReadWaveFile(W), 0);
    ASSERT_TRUE(sink.Boxes().empty());
    std::string error;
    const auto source = WaveSource::OpenFile(W.FileName, error);
    ASSERT_NE(source, nullptr) << error;
    const WaveLayout& layout = source->Layout();
    EXPECT_EQ(layout.channels, W.Hdr.nChannels);
    EXPECT_EQ(layout.sampleRate, W.Hdr.nSamplesPerSec);
    EXPECT_EQ(layout.dataOffset, W.DataOffset);
    // The reader's size may include a partial frame, as with the two stray bytes of "xy", while
    // the layout holds whole frames; the remainder is taken off before comparing.
    EXPECT_EQ(layout.dataBytes, W.DataBlockSize - W.DataBlockSize % W.Hdr.nBlockAlign);
    // Compares with the known length too, so the two cannot pass by agreeing on a wrong one.
    EXPECT_EQ(layout.dataBytes, samples.size());
    std::string first(samples.size(), '\0');
    EXPECT_EQ(source->ReadData(0, first.data(), first.size()), samples.size());
    EXPECT_EQ(first, samples);
  }
}

// A sparse 5 GiB RF64 file: its frames past 4 GiB play, and the in-memory service starts at
// the frame asked for.
TEST_F(WaveSourceAndReader, PlaysFromAFramePastFourGibibytes) {
  const std::uint64_t size = 5ULL << 30;
  // The RF64 header, "ds64", "fmt " and the header of "data" take up the first 80 bytes; the rest
  // counts as samples, 1342177260 frames of 4 bytes.
  const std::uint64_t dataBytes = size - 80;
  const std::uint64_t frames = dataBytes / 4;
  Put("big.wav", Rf64Image({{"ds64", Ds64Content(size - 8, dataBytes, frames)},
                            {"fmt ", FmtContent(2, 48000, 16)},
                            {"data", "", 0xFFFFFFFF}}));
  const std::string native = drive.nativePath("big.wav");
  // Extends the file to its full size without writing the samples. The added range reads as zeros,
  // and on a file system with sparse files it takes up hardly any disk space.
  ASSERT_EQ(truncate(native.c_str(), static_cast<off_t>(size)), 0);
  // Frame 1,200,000,000 starts 4.8 GB into the samples.
  const std::uint64_t frame = 1200000000;
  // 80 + 4800000000 lies above 4294967296, so an offset kept in 32 bits would land on the wrong
  // frame.
  ASSERT_GT(80 + frame * 4, 1ULL << 32);
  {
    // Opening with `in` as well as `out` keeps the contents; `out` alone would cut the file to
    // nothing. The enclosing block closes the stream, so the marker is written out before the file
    // is read.
    std::ofstream out(native, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(80 + frame * 4));
    // Four bytes, exactly one 16-bit stereo frame.
    out << "here";
  }

  std::string error;
  auto source = WaveSource::OpenFile(W.FileName, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->Layout().FrameCount(), frames);
  ASSERT_TRUE(source->StartAtFrame(frame, error)) << error;
  EXPECT_EQ(source->Layout().FrameCount(), frames - frame);
  char first[4] = {};
  // Offset 0 after StartAtFrame has to reach the marker, which sits 4.8 GB into the samples; a
  // wrong position would most likely read zeros.
  ASSERT_EQ(source->ReadData(0, first, 4), 4u);
  EXPECT_EQ(std::string(first, 4), "here");

  InMemorySoundService service;
  ASSERT_TRUE(service.PlayFileFrom(W.FileName, frame).started());
  ASSERT_EQ(service.Calls().size(), 1u);
  EXPECT_EQ(service.Calls()[0].frame, frame);
  EXPECT_EQ(service.Calls()[0].status, PlayStatus::Started);
  // Frames count from 0, so `frames` itself is the first number that does not exist; the text
  // names both the total and the frame asked for.
  const PlayResult pastEnd = service.PlayFileFrom(W.FileName, frames);
  EXPECT_FALSE(pastEnd.started());
  EXPECT_EQ(pastEnd.errorText, "Die Datei hat nur " + std::to_string(frames) + " Frames; Frame " +
                                   std::to_string(frames) + " gibt es darin nicht.");
}

}  // namespace
}  // namespace sound
