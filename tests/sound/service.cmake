# Tests of the sound service.
sonivue_test(sound_service_tests unit
  SOURCES wave_source_test.cpp sample_decoder_test.cpp in_memory_sound_service_test.cpp
  LIBS test_sound_service wave_builder)

if(SONIVUE_GUI)
  # Against the private sound server that scripts/test starts.
  add_library(sound_test_support STATIC tone_files.cpp sink_capture.cpp server_streams.cpp)
  target_link_libraries(sound_test_support PUBLIC wave_builder)
  sonivue_warnings(sound_test_support)

  add_executable(sound_audio_tests pulse_sound_service_audio_test.cpp qt_test_main.cpp)
  target_link_libraries(sound_audio_tests PRIVATE sound_pulse sound_test_support test_support
                        GTest::gtest)
  sonivue_warnings(sound_audio_tests)
  add_test(NAME sound_audio_tests COMMAND sound_audio_tests)
  set_tests_properties(sound_audio_tests PROPERTIES LABELS audio TIMEOUT 300)

  # Stops the shared test server for a while: nothing else may play meanwhile.
  add_executable(sound_server_restart_audio_tests sound_server_restart_audio_test.cpp
                 qt_test_main.cpp)
  target_link_libraries(sound_server_restart_audio_tests PRIVATE sound_pulse sound_test_support
                        test_support GTest::gtest)
  sonivue_warnings(sound_server_restart_audio_tests)
  add_test(NAME sound_server_restart_audio_tests COMMAND sound_server_restart_audio_tests)
  set_tests_properties(sound_server_restart_audio_tests PROPERTIES LABELS audio TIMEOUT 120
                       RUN_SERIAL TRUE)
endif()

if(SONIVUE_GUI)
  sonivue_test(sound_stream_tests unit
    SOURCES decoded_feed_test.cpp speaker_map_test.cpp
    LIBS sound_pulse sound_test_support)
endif()
