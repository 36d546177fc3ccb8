// The device layer's rules, on the substitute sound card the recorder's tests rely on.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "support/wave_device_substitute.h"
#include "wave_callback_log.h"

namespace {

using sound::WaveHeader;
using sound::WaveMessage;

// Drives the substitute wave devices as a client would (open, prepare, queue, get buffers back,
// reset, close) and checks the result codes on the way. The device tests that move data share this
// set of four buffers, whose dwUser holds the buffer's index, so the callback log shows which
// buffer came back when. Two tests move the queue by hand, with ReturnInput and PlayOutput; the
// pacing test lets a thread do it. The last test covers format bits and error texts without the
// substitute.
struct Buffers {
  std::array<std::array<std::uint8_t, 7680>, 4> data{};
  std::array<WaveHeader, 4> headers;
  Buffers() {
    for (std::size_t i = 0; i < headers.size(); ++i) {
      // The headers point into this object's own arrays, so it must outlive their time in a queue,
      // and a copy's headers would still point at the original's data.
      headers[i].lpData = data[i].data();
      // 7680 bytes are 1920 frames of 16-bit stereo, which last 40 ms at 48000 Hz; the signal and
      // pacing checks rest on this.
      headers[i].dwBufferLength = 7680;
      headers[i].dwUser = i;
    }
  }
};

using Log = testing_support::WaveCallbackLog;

TEST(SubstituteDeviceTest, BuffersComeBackFilledInQueueingOrderAndResetReturnsTheRest) {
  sound::SubstituteWaveDevices devices;
  // Writes the running frame number into the first channel of each frame; the modulo keeps it
  // within 16 bits.
  devices.SetSignal([](std::uint64_t first, std::int16_t* s, std::size_t frames, int channels) {
    for (std::size_t f = 0; f < frames; ++f)
      s[f * static_cast<std::size_t>(channels)] = static_cast<std::int16_t>((first + f) % 30000);
  });
  Log log;
  std::unique_ptr<sound::WaveInDevice> in;
  ASSERT_EQ(devices.OpenIn(0, {2, 48000, 16}, log.Callback(), in), 0);
  Buffers b;
  EXPECT_EQ(in->AddBuffer(&b.headers[0]), sound::kWaveUnprepared);
  for (auto& h : b.headers) ASSERT_EQ(in->Prepare(&h), 0);
  // Queued in an order unlike the index order, so the log can tell queueing order from header
  // order.
  for (std::size_t i : {2u, 0u, 3u, 1u}) ASSERT_EQ(in->AddBuffer(&b.headers[i]), 0);
  EXPECT_EQ(in->AddBuffer(&b.headers[2]), sound::kWaveStillPlaying);
  EXPECT_EQ(devices.ReturnInput(1), 0);  // not started
  ASSERT_EQ(in->Start(), 0);
  // Takes the two that have waited longest, headers 2 and 0. Headers 3 and 1 stay queued for the
  // refusals and the Reset below.
  EXPECT_EQ(devices.ReturnInput(2), 2);
  EXPECT_EQ(b.headers[2].dwFlags & (sound::kWhdrDone | sound::kWhdrInQueue), sound::kWhdrDone);
  EXPECT_EQ(b.headers[2].dwBytesRecorded, 7680u);
  // The signal runs on from buffer to buffer: frame 1920 opens the second one.
  EXPECT_EQ(b.data[0][0] | b.data[0][1] << 8, 1920);
  EXPECT_EQ(in->Unprepare(&b.headers[3]), sound::kWaveStillPlaying);
  EXPECT_EQ(in->Close(), sound::kWaveStillPlaying);
  // Reset hands back headers 3 and 1, after which Close is accepted; the log shows them as InData
  // just like the filled ones.
  EXPECT_EQ(in->Reset(), 0);
  EXPECT_EQ(in->Close(), 0);
  EXPECT_EQ(log.Calls(),
            (std::vector<std::pair<WaveMessage, std::uintptr_t>>{{WaveMessage::InOpen, 99},
                                                                 {WaveMessage::InData, 2},
                                                                 {WaveMessage::InData, 0},
                                                                 {WaveMessage::InData, 3},
                                                                 {WaveMessage::InData, 1},
                                                                 {WaveMessage::InClose, 99}}));
}

TEST(SubstituteDeviceTest, OutputsKeepWhatWasWrittenAndRefuseWhatIsStillQueued) {
  sound::SubstituteWaveDevices devices;
  Log log;
  std::unique_ptr<sound::WaveOutDevice> out;
  ASSERT_EQ(devices.OpenOut(0, {2, 44100, 16}, log.Callback(), out), 0);
  Buffers b;
  for (auto& h : b.headers) ASSERT_EQ(out->Prepare(&h), 0);
  b.data[1][0] = 7;
  ASSERT_EQ(out->Write(&b.headers[1]), 0);
  EXPECT_EQ(out->Write(&b.headers[1]), sound::kWaveStillPlaying);
  ASSERT_EQ(out->Write(&b.headers[0]), 0);
  // Five are asked for but only two are queued, so the count returned is two.
  EXPECT_EQ(devices.PlayOutput(5), 2);
  ASSERT_EQ(devices.WrittenBlocks().size(), 2u);
  // Buffer 1 was written first, so its marker byte 7 opens the first block.
  EXPECT_EQ(devices.WrittenBlocks()[0][0], 7);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(out->Close(), sound::kMmInvalidHandle);
  EXPECT_EQ(log.Calls().back().first, WaveMessage::OutClose);
}

TEST(SubstituteDeviceTest, OpeningRefusesUnknownDevicesAndFormats) {
  sound::SubstituteWaveDevices devices;
  std::unique_ptr<sound::WaveInDevice> in;
  std::unique_ptr<sound::WaveOutDevice> out;
  EXPECT_EQ(devices.OpenIn(1, {2, 48000, 16}, {}, in), sound::kMmBadDeviceId);
  EXPECT_EQ(devices.OpenIn(0, {2, 0, 16}, {}, in), sound::kWaveBadFormat);
  EXPECT_EQ(devices.OpenOut(0, {2, 48000, 24}, {}, out), sound::kWaveBadFormat);
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(out, nullptr);
}

TEST(SubstituteDeviceTest, RealTimePacingReturnsOneBufferPerBlockOnItsOwnThread) {
  sound::SubstituteWaveDevices devices;
  devices.SetPacing(sound::SubstituteWaveDevices::Pacing::RealTime);
  Log log;
  std::unique_ptr<sound::WaveInDevice> in;
  ASSERT_EQ(devices.OpenIn(0, {2, 48000, 16}, log.Callback(), in), 0);
  Buffers b;
  for (auto& h : b.headers) {
    in->Prepare(&h);
    in->AddBuffer(&h);
  }
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(in->Start(), 0);
  while (devices.ReturnedInputCount() < 4 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(devices.ReturnedInputCount(), 4u);
  // Four buffers have three gaps between them, 3 * 40 = 120 ms; the bound leaves 10 ms of slack.
  EXPECT_GE(elapsed, std::chrono::milliseconds(110));  // the first comes at once, then 40 ms each
  in->Reset();
  in->Close();
  std::lock_guard lock(log.mutex);
  // The open call is logged first, so entry 1 belongs to the first returned buffer; the size is
  // asserted before that index is used.
  ASSERT_GE(log.threads.size(), 3u);
  EXPECT_NE(log.threads[1], std::this_thread::get_id());
}

TEST(WaveDeviceTest, StandardFormatBitsAndErrorTexts) {
  EXPECT_EQ(sound::StandardFormatBit(11025, 1, 8), 0x1u);
  EXPECT_EQ(sound::StandardFormatBit(44100, 2, 16), 0x800u);
  EXPECT_EQ(sound::StandardFormatBit(48000, 2, 16), 0x8000u);
  EXPECT_EQ(sound::StandardFormatBit(96000, 1, 8), 0x10000u);
  EXPECT_EQ(sound::StandardFormatBit(32000, 2, 16), 0u);
  EXPECT_EQ(sound::WaveErrorText(32), "Das Audiogerät unterstützt dieses Format nicht.");
  // A code without a text of its own gets the general one with its number.
  EXPECT_EQ(sound::WaveErrorText(77), "Fehler 77 des Audiogeräts.");
  // Nothing installed: a system without devices.
  EXPECT_EQ(sound::WaveDevices().InDeviceCount(), 0u);
  EXPECT_FALSE(sound::WaveDevicesInstalled());
}

}  // namespace
