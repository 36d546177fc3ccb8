// The record of the selected file and the memory it owns.
#include "mainwindow/global_wave.h"

#include <memory>

namespace {

struct GlobalWaveStorage {
  GlobalWaveStorage() {
    wave.DataBuffer = buffer.get();
    wave.DataBufferSize = kWaveDisplayBufferSize;
    wave.ChunkLines = &lines;
  }
  // Declared before the record, so that they outlive it.
  std::unique_ptr<unsigned char[]> buffer =
      std::make_unique<unsigned char[]>(kWaveDisplayBufferSize);
  ChunkLineList lines;
  RWave wave;
};

}  // namespace

RWave& GlobalWave() {
  static GlobalWaveStorage storage;
  return storage.wave;
}
