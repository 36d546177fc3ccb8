// The system version check of the recorder: every Linux desktop we run on passes it.
#pragma once

namespace platform {

inline bool SystemVersionSupported() {
  return true;
}

}  // namespace platform
