# Tests of the device layer: its rules on the substitute sound card, and the sound card's
# back end against the private sound server that scripts/test starts (and stops, in one).
sonivue_test(wave_device_tests unit SOURCES wave_device_substitute_test.cpp LIBS test_wave_devices)

if(SONIVUE_GUI)
  add_executable(wave_device_audio_tests pulse_wave_devices_audio_test.cpp)
  target_link_libraries(wave_device_audio_tests PRIVATE pulse_wave_devices test_support GTest::gtest)
  sonivue_warnings(wave_device_audio_tests)
  add_test(NAME wave_device_audio_tests COMMAND wave_device_audio_tests)
  set_tests_properties(wave_device_audio_tests PROPERTIES LABELS audio TIMEOUT 120)
endif()
