// The sound card's device layer against the test sound server: device records, buffers
// returned in order on a device thread, reset and the open and close notifications, and an
// output whose server goes away while it plays.
#include <gtest/gtest.h>
#include <pulse/version.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/pulse_wave_devices.h"
#include "support/test_sound_server.h"
#include "wave_callback_log.h"

namespace {

using sound::WaveHeader;
using sound::WaveMessage;

// Gives the position of the device with this id in Qt's list, or -1 when it is not listed. The
// fixture takes that position as the device number for the sound layer.
int IndexOf(const QList<QAudioDevice>& devices, const QByteArray& id) {
  for (int i = 0; i < devices.size(); ++i)
    if (devices[i].id() == id) return i;
  return -1;
}

using Log = testing_support::WaveCallbackLog;

// Six blocks for one device. At 44100 Hz, 16-bit stereo a second takes 176400 bytes, so 7680 bytes
// hold 1920 frames, about 43.5 ms, and the whole ring about 261 ms. The headers point into `data`
// of the same object, so a copied Ring would still point at the blocks of the first.
struct Ring {
  std::array<std::array<std::uint8_t, 7680>, 6> data{};
  std::array<WaveHeader, 6> headers;
  Ring() {
    for (std::size_t i = 0; i < headers.size(); ++i) {
      headers[i].lpData = data[i].data();
      headers[i].dwBufferLength = 7680;
      // The log keeps this number with each message, which is how the tests read back the order of
      // the blocks.
      headers[i].dwUser = i;
    }
  }
};

// Polls every 5 ms and gives up after 10 seconds. The condition is tested before the deadline, so
// one that already holds succeeds without a sleep.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class PulseWaveDevicesAudioTest : public ::testing::Test {
 protected:
  // Where the environment promises a sound server, a missing device is a failure; elsewhere the
  // test is skipped.
  void SetUp() override {
    in = IndexOf(QMediaDevices::audioInputs(), "sonivue-in");
    out = IndexOf(QMediaDevices::audioOutputs(), "sonivue-out");
    if (in < 0 || out < 0) {
      if (std::getenv("SONIVUE_CI") || std::getenv("SONIVUE_SOUND_SERVER"))
        FAIL() << "the test sound server's devices are not listed";
      GTEST_SKIP() << "no test sound server (scripts/test starts one)";
    }
  }
  // Positions in Qt's device lists, passed on as device numbers. This holds only while both number
  // the devices alike, which the name comparison in the first test checks for the input.
  int in = -1, out = -1;
  sound::WaveDeviceSystem& devices = sound::PulseWaveDevices();
};

TEST_F(PulseWaveDevicesAudioTest, DeviceRecordsComeFromTheServer) {
  EXPECT_EQ(devices.InDeviceCount(), static_cast<unsigned>(QMediaDevices::audioInputs().size()));
  sound::WaveCaps caps;
  ASSERT_EQ(devices.InCaps(static_cast<unsigned>(in), caps), 0);
  EXPECT_EQ(caps.szPname, QMediaDevices::audioInputs()[in].description().toStdString());
  EXPECT_NE(caps.dwFormats & sound::StandardFormatBit(44100, 2, 16), 0u);
  EXPECT_GE(caps.wChannels, 2);
  // The driver is libpulse, whose devices these are, not Qt.
  EXPECT_EQ(caps.vDriverVersion, std::uint32_t(PA_MAJOR << 8 | PA_MINOR));
  // Numbers run from 0 to count - 1, so the count itself is the first invalid one.
  EXPECT_EQ(devices.InCaps(devices.InDeviceCount(), caps), sound::kMmBadDeviceId);
  std::unique_ptr<sound::WaveInDevice> none;
  EXPECT_EQ(devices.OpenIn(devices.InDeviceCount(), {2, 44100, 16}, {}, none),
            sound::kMmBadDeviceId);
}

TEST_F(PulseWaveDevicesAudioTest, InputBuffersComeBackWholeInOrderOnTheDeviceThread) {
  Log log;
  std::unique_ptr<sound::WaveInDevice> input;
  ASSERT_EQ(devices.OpenIn(static_cast<unsigned>(in), {2, 44100, 16}, log.Callback(), input), 0);
  Ring ring;
  for (auto& h : ring.headers) ASSERT_EQ(input->Prepare(&h), 0);
  // Deliberately not the order of the array, so that buffers returned by index would fail the
  // order check below.
  for (std::size_t i : {3u, 1u, 4u, 0u, 5u, 2u}) ASSERT_EQ(input->AddBuffer(&ring.headers[i]), 0);
  ASSERT_EQ(input->Start(), 0);
  // Three of six buffers take about 131 ms to fill, which leaves some queued for the refused Close
  // and for Reset.
  ASSERT_TRUE(WaitFor([&] { return log.Count(WaveMessage::InData) >= 3; }));
  EXPECT_EQ(input->Stop(), 0);
  EXPECT_EQ(input->Close(), sound::kWaveStillPlaying);
  EXPECT_EQ(input->Reset(), 0);  // the rest come back before Reset returns
  EXPECT_EQ(log.Count(WaveMessage::InData), 6u);
  EXPECT_EQ(input->Close(), 0);
  // `calls` and `threads` are read directly from here on, so the log's own mutex must be held.
  std::lock_guard lock(log.mutex);
  std::vector<std::uintptr_t> order;
  for (const auto& [m, user] : log.calls)
    if (m == WaveMessage::InData) order.push_back(user);
  EXPECT_EQ(order, (std::vector<std::uintptr_t>{3, 1, 4, 0, 5, 2}));
  EXPECT_EQ(log.calls.front().first, WaveMessage::InOpen);
  EXPECT_EQ(log.calls.back().first, WaveMessage::InClose);
  for (const auto& thread : log.threads) EXPECT_NE(thread, std::this_thread::get_id());
  // Header 3 was queued first, so it was filled before Stop. Nothing is claimed about the length
  // of those that Reset handed back.
  EXPECT_EQ(ring.headers[3].dwBytesRecorded, 7680u);
}

TEST_F(PulseWaveDevicesAudioTest, OutputBlocksAreDoneInWritingOrderAndResetReturnsTheRest) {
  Log log;
  std::unique_ptr<sound::WaveOutDevice> output;
  ASSERT_EQ(devices.OpenOut(static_cast<unsigned>(out), {2, 44100, 16}, log.Callback(), output), 0);
  Ring ring;
  for (auto& h : ring.headers) ASSERT_EQ(output->Prepare(&h), 0);
  for (std::size_t i : {2u, 0u, 1u}) ASSERT_EQ(output->Write(&ring.headers[i]), 0);
  // Block 2 is still queued from the loop above. The refused write must not add a message, or the
  // counts of 3 and 6 below would be off.
  EXPECT_EQ(output->Write(&ring.headers[2]), sound::kWaveStillPlaying);
  ASSERT_TRUE(WaitFor([&] { return log.Count(WaveMessage::OutDone) == 3; }));
  // Reset follows at once, with about 131 ms of sound just queued, so it has to return blocks that
  // have not played out, still in writing order.
  for (std::size_t i : {3u, 4u, 5u}) ASSERT_EQ(output->Write(&ring.headers[i]), 0);
  EXPECT_EQ(output->Reset(), 0);
  EXPECT_EQ(log.Count(WaveMessage::OutDone), 6u);
  EXPECT_EQ(output->Close(), 0);
  std::lock_guard lock(log.mutex);
  std::vector<std::uintptr_t> order;
  for (const auto& [m, user] : log.calls)
    if (m == WaveMessage::OutDone) order.push_back(user);
  EXPECT_EQ(order, (std::vector<std::uintptr_t>{2, 0, 1, 3, 4, 5}));
  EXPECT_EQ(log.calls.front().first, WaveMessage::OutOpen);
  EXPECT_EQ(log.calls.back().first, WaveMessage::OutClose);
  for (const auto& thread : log.threads) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(PulseWaveDevicesAudioTest,
       AnOutputWhoseServerGoesAwayGivesEveryBlockBackAndOpensOnceItIsBack) {
  testing_support::TestSoundServer server;
  if (!server.Found()) GTEST_SKIP() << "no private test sound server to stop";
  Log log;
  std::unique_ptr<sound::WaveOutDevice> output;
  ASSERT_EQ(devices.OpenOut(static_cast<unsigned>(out), {2, 44100, 16}, log.Callback(), output), 0);
  Ring ring;
  for (auto& h : ring.headers) ASSERT_EQ(output->Prepare(&h), 0);
  // Blocks keep coming while the server ends, as from a recorder monitoring its input.
  std::atomic<bool> writing{true};
  // Goes round the ring and reuses a block only once its in-queue flag is clear. The inner wait
  // also watches `writing`, so the thread can be joined even if a block never comes back. Write's
  // result is ignored, since the server may be gone by then.
  std::thread writer([&] {
    for (std::size_t i = 0; writing; i = (i + 1) % ring.headers.size()) {
      while (writing && (ring.headers[i].dwFlags & sound::kWhdrInQueue))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (writing) output->Write(&ring.headers[i]);
    }
  });
  // Longer than the 261 ms the ring holds, so the server is stopped in the midst of steady
  // playing.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(server.Stop());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  writing = false;
  // The writer must have ended before Reset; a later write could queue a block again and spoil the
  // flag check.
  writer.join();
  EXPECT_EQ(output->Reset(), 0);
  for (const auto& h : ring.headers) EXPECT_FALSE(h.dwFlags & sound::kWhdrInQueue);
  EXPECT_EQ(output->Close(), 0);
  // The close notification is still due, and still last, with no server behind the output.
  EXPECT_EQ(log.Calls().back().first, WaveMessage::OutClose);
  output.reset();

  // Without a server nothing opens; once it is back, the next output plays.
  std::unique_ptr<sound::WaveOutDevice> again;
  EXPECT_EQ(devices.OpenOut(static_cast<unsigned>(out), {2, 44100, 16}, log.Callback(), again),
            sound::kMmNoDriver);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(devices.OpenOut(static_cast<unsigned>(out), {2, 44100, 16}, log.Callback(), again), 0);
  // The second output reports to the same log, so its block is counted from what the first one
  // left there.
  const std::size_t doneBefore = log.Count(WaveMessage::OutDone);
  ASSERT_EQ(again->Prepare(&ring.headers[0]), 0);
  ASSERT_EQ(again->Write(&ring.headers[0]), 0);
  EXPECT_TRUE(WaitFor([&] { return log.Count(WaveMessage::OutDone) == doneBefore + 1; }));
  EXPECT_EQ(again->Close(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Made before the tests run and alive until they end, because the fixture asks QMediaDevices for
  // its lists.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
