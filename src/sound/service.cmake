# The sound service: its interface and the seam that installs a back end, and the WAVE
# reading and sample decoding the back ends share (no Qt, so the sanitizer build tests
# them too).
add_library(sound_service STATIC
  sound_service.cpp
  wave_source.cpp
  sample_decoder.cpp
  decoded_feed.cpp
)
target_link_libraries(sound_service PUBLIC platform wavefile)
target_include_directories(sound_service PUBLIC ${PROJECT_SOURCE_DIR}/src)
sonivue_warnings(sound_service)

if(SONIVUE_GUI)
  # The back end the program installs: devices from Qt Multimedia, playback through
  # libpulse's asynchronous API (see sink_player.h for why).
  find_package(Qt6 REQUIRED COMPONENTS Multimedia)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
  # The connection to the server, shared with the recorder's output device.
  add_library(pulse_connection STATIC pulse_connection.cpp)
  target_include_directories(pulse_connection PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pulse_connection PUBLIC PkgConfig::LIBPULSE)
  sonivue_warnings(pulse_connection)
  add_library(sound_pulse STATIC pulse_sound_service.cpp sink_player.cpp speaker_map.cpp)
  target_link_libraries(sound_pulse PUBLIC sound_service Qt6::Multimedia PRIVATE pulse_connection)
  sonivue_warnings(sound_pulse)
endif()
