// Installing the in-memory sound service for a test program's run.
#include "support/in_memory_sound.h"

namespace testing_support {

InMemorySoundForRun::InMemorySoundForRun() {
  sound::InstallSoundService(&service_);
}

InMemorySoundForRun::~InMemorySoundForRun() {
  sound::InstallSoundService(nullptr);
}

}  // namespace testing_support
