// Building, playing and saving the generator's test-tone files.
#include "generator/test_tone_files.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "generator/tone_image.h"
#include "platform/bin_file.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "sound/sound_service.h"
#include "wavefile/io_check.h"

namespace {

using Image = std::vector<std::uint8_t>;

bool SupportedRate(std::uint32_t sampleRate) {
  return sampleRate == 44100 || sampleRate == 48000;
}

// Fixes the byte count first, then writes the header, then has the caller's function append the
// samples; the two tones differ only in that function. On failure the user has already seen a box,
// so callers just return -1. One unit is sampleRate bytes, half a second of 16-bit mono.
template <typename AppendSamples>
std::optional<Image> BuildImage(const std::string& where, std::uint32_t units,
                                std::uint32_t thousandths, std::uint32_t sampleRate,
                                AppendSamples appendSamples) {
  const auto dataBytes = generator::ToneDataBytes(units, thousandths, sampleRate);
  if (!dataBytes) {
    platform::Messages().WarningBox(where +
                                    "\rDie Länge ist zu groß: die Datei wäre größer als 4 GB.");
    return std::nullopt;
  }
  // The try covers the header too, because ToneImageHeader reserves room for the whole file and is
  // the likeliest place to run out of memory.
  try {
    Image image = generator::ToneImageHeader(sampleRate, *dataBytes);
    // Two bytes make a sample, so 88200 bytes ask for 44100 samples. The function must append
    // exactly that many, as the header already states the size.
    appendSamples(image, *dataBytes / 2);
    return image;
  } catch (const std::bad_alloc&) {
    platform::Messages().WarningBox(where + "\rNicht genug Arbeitsspeicher für " +
                                    std::to_string(*dataBytes) + " Bytes Audiodaten.");
    return std::nullopt;
  }
}

// A failed write leaves no truncated file behind; a file that could not even be opened
// is not ours to delete. An earlier tone of the name is written over; a link at the name
// is never followed (the open fails), so nothing appears where it leads.
std::int32_t SaveImage(const std::string& where, const std::string& path, const Image& image) {
  platform::BinFile file;
  file.Assign(path);
  file.Rewrite();
  // Returning here skips the DeleteFile below, which must not touch a file that was never opened.
  if (const int rc = CheckIO(where, "Rewrite\r" + path)) return rc;
  file.Write(image.data(), image.size());
  // The code is kept rather than returned at once, so that the file is closed before it is
  // deleted.
  int rc = CheckIO(where, "BlockWrite\r" + path);
  file.Close();
  if (rc == 0)
    rc = CheckIO(where, "CloseFile\r" + path);
  else
    platform::IOResult();  // closing after a failed write can only fail the same way
  // A failed close also counts as a failed save and leads here.
  if (rc != 0) platform::DeleteFile(path);
  return rc;
}

// A sound that fails to start changes nothing in the result: the return value speaks for the
// saving alone, and is 0 when no saving was asked for.
std::int32_t PlayAndSave(const std::string& where, const Image& image, bool play, bool save,
                         const std::string& path) {
  if (play) {
    const sound::PlayResult played = sound::Sound().PlayImageAndWait(image);
    if (!played.started()) platform::Messages().WarningBox(where + "\r" + played.errorText);
  }
  return save ? SaveImage(where, path, image) : 0;
}

}  // namespace

std::int32_t CreateSineWaveFile(std::uint32_t Frequency, std::int32_t Amplitude,
                                std::uint32_t LengthUnits, std::uint32_t LengthThousandths,
                                std::uint32_t SampleRate, bool Play, bool Save) {
  if (!SupportedRate(SampleRate)) return -1;
  const std::string where = "function CreateSineWaveFile";
  const auto image = BuildImage(
      where, LengthUnits, LengthThousandths, SampleRate, [&](Image& out, std::uint32_t samples) {
        generator::AppendSineSamples(out, Frequency, Amplitude, SampleRate, samples);
      });
  if (!image) return -1;
  // The generator window composes the same "997 Hz.wav" text by itself in ShowFileName, so a
  // change of the name has to be made in both places.
  return PlayAndSave(where, *image, Play, Save, "C:\\" + std::to_string(Frequency) + " Hz.wav");
}

std::int32_t CreateSamplePeaksFile(std::uint32_t PeakWidth, std::uint32_t PeaksPerSecond,
                                   std::int32_t Amplitude, std::uint32_t LengthUnits,
                                   std::uint32_t LengthThousandths, std::uint32_t SampleRate,
                                   bool Play, bool Save) {
  if (!SupportedRate(SampleRate)) return -1;
  const std::string where = "function CreateSamplePeaksFile";
  const std::uint32_t width = PeakWidth == 0 ? 1 : PeakWidth;
  // The test for zero must stand first, as it keeps the division from dividing by zero. The second
  // test keeps the subtraction for the gap from wrapping below zero.
  if (PeaksPerSecond == 0 || width > SampleRate / PeaksPerSecond) {
    platform::Messages().WarningBox(
        where + "\rPeakWidth = " + std::to_string(width) +
        ", PeaksPerSecond = " + std::to_string(PeaksPerSecond) +
        ": es braucht mindestens einen Peak pro Sekunde, und jeder Peak muss in seine "
        "Periode passen.");
    return -1;
  }
  // With 50 peaks a second at 44100 the period is 882 samples, so a width of 3 leaves a gap of
  // 879. The gap is 0 when the peak fills its period.
  const std::uint32_t gap = SampleRate / PeaksPerSecond - width;
  const auto image = BuildImage(where, LengthUnits, LengthThousandths, SampleRate,
                                [&](Image& out, std::uint32_t samples) {
                                  generator::AppendPeakSamples(out, width, gap, Amplitude, samples);
                                });
  if (!image) return -1;
  return PlayAndSave(where, *image, Play, Save,
                     "C:\\" + std::to_string(width) + " Samples Peak.wav");
}
