// The service in use: a default in-memory one until the program installs its own.
#include "sound/sound_service.h"

#include <atomic>

#include "sound/in_memory_sound_service.h"

namespace sound {
namespace {

std::atomic<SoundService*> installed{nullptr};

SoundService& DefaultService() {
  static InMemorySoundService service;
  return service;
}

}  // namespace

SoundService& Sound() {
  SoundService* service = installed.load();
  return service ? *service : DefaultService();
}

void InstallSoundService(SoundService* service) {
  installed.store(service);
}

}  // namespace sound
