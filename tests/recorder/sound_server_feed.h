// The test sound server from the recorder's side: find its devices, play a known signal
// into its feed sink and capture what reaches its output, with pacat and parec.
#pragma once

#include <QProcess>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace recorder_test {

// The rate the test server runs its input at (44100 Hz on PulseAudio, 48000 Hz on a stock
// PipeWire): fed, recorded and captured at it, the counting signal is never resampled.
int FeedRate();

// The index of the device with this id in Qt's list, or -1.
int InputIndex(const QString& id);
int OutputIndex(const QString& id);

// A counter in the left channel (frame number, wrapping at 16 bits) and a 1 kHz tone in
// the right: every lost or repeated frame shows as a break in the count.
std::vector<std::int16_t> CounterSignal(std::size_t frames);

// Counts the breaks of the left channel's counter in 16-bit stereo frames.
struct Continuity {
  std::size_t frames = 0;
  std::size_t breaks = 0;
  std::uint64_t framesLost = 0;      // jumps forward
  std::uint64_t framesRepeated = 0;  // jumps back
  std::size_t longestRun = 0;        // frames in the longest unbroken stretch
};
Continuity CheckCounter(const std::vector<std::int16_t>& interleaved);

// The breaks of a recording's counter held up against what another client captured of the
// same input. A break that the server put into the input itself (PipeWire now and then
// plays a cycle of silence in place of the feed) is in both; one that arose on the way to
// the recording is in the recording alone. Breaks closer than a few hundred frames count
// as one stretch.
struct BreakCheck {
  std::size_t stretches = 0;           // stretches of the recording with breaks
  std::size_t unexplained = 0;         // of them, those the other client did not hear
  std::size_t firstUnexplainedAt = 0;  // frame of the recording
};
BreakCheck CheckBreaksAgainst(const std::vector<std::int16_t>& captured,
                              const std::vector<std::int16_t>& recording);

// Plays samples into sonivue-feed while it lives.
class Feed {
 public:
  explicit Feed(const std::vector<std::int16_t>& interleaved, const std::string& folder);
  ~Feed();
  bool Started() const { return started_; }

 private:
  QProcess process_;
  bool started_ = false;
};

// Captures a device (a sink's monitor, or a source) into a file while it lives.
class DeviceCapture {
 public:
  DeviceCapture(const std::string& device, const std::string& file);
  ~DeviceCapture();
  bool Started() const { return started_; }
  // Stereo frames written to the file so far.
  std::size_t FramesCaptured() const;
  // Stops the capture and returns its samples.
  std::vector<std::int16_t> Finish();

 private:
  QProcess process_;
  std::string file_;
  bool started_ = false;
};

}  // namespace recorder_test
