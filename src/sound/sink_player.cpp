// One QAudioSink per sound: a sink used for a second start gets smaller buffers each time
// and stalls after a few plays, so every play makes a new one.
#include "sound/sink_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "sound/wave_stream_device.h"

namespace sound {
namespace {

QAudioFormat DeviceFormat(const WaveLayout& layout, DeviceSampleFormat format) {
  QAudioFormat result;
  result.setSampleRate(int(layout.sampleRate));
  result.setChannelCount(layout.channels);
  result.setSampleFormat(format == DeviceSampleFormat::Int16 ? QAudioFormat::Int16
                                                             : QAudioFormat::Float);
  return result;
}

// Room for the sound that is still in the server's queue past the sink's own buffer.
constexpr int kDrainMarginMs = 30;

}  // namespace

SinkPlayer::SinkPlayer(std::function<void(std::uint64_t id)> onEnded)
    : onEnded_(std::move(onEnded)), drainTimer_(this) {
  drainTimer_.setSingleShot(true);
  drainTimer_.setTimerType(Qt::PreciseTimer);
  connect(&drainTimer_, &QTimer::timeout, this, &SinkPlayer::Stop);
}

SinkPlayer::~SinkPlayer() {
  Stop();
}

PlayResult SinkPlayer::Start(std::shared_ptr<WaveSource> source, std::uint64_t id) {
  Stop();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    onEnded_(id);
    return {PlayStatus::Failed, "Es ist kein Ausgabegerät für Klang vorhanden."};
  }
  const WaveLayout& layout = source->Layout();
  if (layout.dataBytes == 0) {
    onEnded_(id);  // nothing to sound: done at once
    return {PlayStatus::Started, {}};
  }
  DeviceSampleFormat format = PreferredDeviceFormat(layout.coding);
  if (!device.isFormatSupported(DeviceFormat(layout, format))) {
    format = format == DeviceSampleFormat::Int16 ? DeviceSampleFormat::Float32
                                                 : DeviceSampleFormat::Int16;
  }
  if (!device.isFormatSupported(DeviceFormat(layout, format))) {
    onEnded_(id);
    return {PlayStatus::Failed, "Das Ausgabegerät kann " + std::to_string(layout.channels) +
                                    " Kanäle mit " + std::to_string(layout.sampleRate) +
                                    " Hz nicht abspielen."};
  }
  id_ = id;
  stream_ = std::make_unique<WaveStreamDevice>(std::move(source), format);
  sink_ = std::make_unique<QAudioSink>(device, DeviceFormat(layout, format));
  connect(sink_.get(), &QAudioSink::stateChanged, this, &SinkPlayer::SinkStateChanged);
  sink_->start(stream_.get());
  // Without a server the sink turns Stopped inside start(), and the state handler has
  // then already ended the sound and let the sink go.
  if (!sink_ || sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
    Stop();
    return {PlayStatus::Failed, "Das Ausgabegerät für Klang kann nicht geöffnet werden."};
  }
  return {PlayStatus::Started, {}};
}

void SinkPlayer::SinkStateChanged() {
  if (!sink_) return;
  const QAudio::State state = sink_->state();
  if (state == QAudio::IdleState && stream_->atEnd()) {
    const qint64 bytesPerSecond = std::max<qint64>(stream_->DecodedBytesPerSecond(), 1);
    drainTimer_.start(int(sink_->bufferSize() * 1000 / bytesPerSecond) + kDrainMarginMs);
  } else if (state == QAudio::StoppedState) {
    Stop();  // the device went away or failed
  }
}

void SinkPlayer::Stop() {
  drainTimer_.stop();
  if (!sink_) return;
  // Drop what is queued instead of letting it sound out.
  sink_->disconnect(this);
  sink_->reset();
  sink_->stop();
  // This may run inside one of the sink's own signals: it goes once that has returned,
  // and takes the stream it reads from along.
  stream_.release()->setParent(sink_.get());
  sink_.release()->deleteLater();
  onEnded_(id_);
}

}  // namespace sound
