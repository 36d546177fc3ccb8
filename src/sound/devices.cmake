# The wave-in / wave-out device layer: the interface and the seam that installs a device
# system (no Qt), and the sound card's back end with the windows: devices listed by Qt
# Multimedia, opened as libpulse streams (wave_device_pulse_in.h and _out.h say why).
add_library(wave_device STATIC wave_device.cpp)
target_include_directories(wave_device PUBLIC ${PROJECT_SOURCE_DIR}/src)
find_package(Threads REQUIRED)
target_link_libraries(wave_device PUBLIC Threads::Threads)
sonivue_warnings(wave_device)

if(SONIVUE_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Multimedia)
  add_library(pulse_wave_devices STATIC
    pulse_wave_devices.cpp
    pulse_device_stream.cpp
    wave_device_pulse_in.cpp
    wave_device_pulse_out.cpp
  )
  target_link_libraries(pulse_wave_devices PUBLIC wave_device Qt6::Multimedia PRIVATE pulse_connection)
  sonivue_warnings(pulse_wave_devices)
endif()
