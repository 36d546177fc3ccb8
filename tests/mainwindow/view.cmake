# Tests of the waveform drawing and the text window.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(waveform_view_tests
  waveform_test_page.cpp
  waveform_trace_test.cpp
  waveform_view_test.cpp
)
target_link_libraries(waveform_view_tests PRIVATE mainwindow_view GTest::gtest)
sonivue_warnings(waveform_view_tests)
add_test(NAME waveform_view_tests COMMAND waveform_view_tests)
set_tests_properties(waveform_view_tests PROPERTIES LABELS gui TIMEOUT 120
                     ENVIRONMENT QT_QPA_PLATFORM=offscreen)

add_executable(text_info_win_tests text_info_win_test.cpp)
set_target_properties(text_info_win_tests PROPERTIES AUTOMOC ON)
target_link_libraries(text_info_win_tests PRIVATE mainwindow_view test_support Qt6::Test)
sonivue_warnings(text_info_win_tests)
add_test(NAME text_info_win_tests COMMAND text_info_win_tests)
set_tests_properties(text_info_win_tests PROPERTIES LABELS gui TIMEOUT 120
                     ENVIRONMENT QT_QPA_PLATFORM=offscreen)
