# Playback in the main window, driven offscreen with the in-memory sound service.
add_executable(main_window_playback_tests main_window_fixture.cpp playback_test.cpp
               play_from_frame_test.cpp big_file_test.cpp)
target_link_libraries(main_window_playback_tests PRIVATE mainwindow wave_builder test_sound_service
                      test_support GTest::gtest Qt6::Test)
sonivue_warnings(main_window_playback_tests)
add_test(NAME main_window_playback_tests COMMAND main_window_playback_tests)
set_tests_properties(main_window_playback_tests PROPERTIES LABELS gui TIMEOUT 300
                     ENVIRONMENT QT_QPA_PLATFORM=offscreen)
