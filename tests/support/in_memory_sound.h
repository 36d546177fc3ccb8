// The sound back end of a test program whose windows play: an in-memory service,
// installed for the whole run as the program's main() installs its own. Without it,
// the first window that asks for the sound service ends the program.
#pragma once

#include "support/in_memory_sound_service.h"

namespace testing_support {

class InMemorySoundForRun {
 public:
  InMemorySoundForRun();
  ~InMemorySoundForRun();
  InMemorySoundForRun(const InMemorySoundForRun&) = delete;
  InMemorySoundForRun& operator=(const InMemorySoundForRun&) = delete;

  sound::InMemorySoundService& service() { return service_; }

 private:
  sound::InMemorySoundService service_;
};

}  // namespace testing_support
