// The service in use: whatever main() (or a test program) installed.
#include "sound/sound_service.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sound {
namespace {

std::atomic<SoundService*> installed{nullptr};

}  // namespace

SoundService& Sound() {
  SoundService* service = installed.load();
  if (!service) {
    // A program that plays without a back end is built wrong; an answer from a stand-in
    // would hide that until a user hears nothing.
    std::fputs(
        "sonivue: no sound service installed: main() installs one with "
        "sound::InstallSoundService before any window plays a sound\n",
        stderr);
    std::abort();
  }
  return *service;
}

void InstallSoundService(SoundService* service) {
  installed.store(service);
}

}  // namespace sound
