# Tests of TMainWindow: the plain functions behind it, and the real window driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

sonivue_test(main_window_logic_tests unit
  SOURCES main_window_logic_test.cpp selected_file_test.cpp
  LIBS mainwindow wave_builder)

add_executable(main_window_tests
  main_window_fixture.cpp
  main_window_bext_text_test.cpp
  main_window_desktop_test.cpp
  main_window_list_test.cpp
  long_edit_test.cpp
  main_window_openers_test.cpp
  main_window_tree_test.cpp
  main_window_view_test.cpp
  overview_test.cpp
)
target_link_libraries(main_window_tests PRIVATE mainwindow app wave_builder test_sound_service
                      test_support GTest::gtest Qt6::Test)
sonivue_warnings(main_window_tests)
add_test(NAME main_window_tests COMMAND main_window_tests)
set_tests_properties(main_window_tests PROPERTIES LABELS gui TIMEOUT 300
                     ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# Timings of listing and painting, run by scripts/bench; not part of the test run.
add_executable(main_window_bench main_window_bench.cpp)
target_link_libraries(main_window_bench PRIVATE mainwindow wave_builder test_sound_service Qt6::Test)
sonivue_warnings(main_window_bench)

# The overview's figures on a real 2 GB file, run by scripts/bench.
add_executable(overview_bench overview_bench.cpp)
target_link_libraries(overview_bench PRIVATE mainwindow wave_builder test_sound_service Qt6::Test)
sonivue_warnings(overview_bench)

# Not a test: takes the documentation's picture of the window under xvfb-run.
add_executable(main_window_shot main_window_shot.cpp)
target_link_libraries(main_window_shot PRIVATE mainwindow wave_builder test_sound_service)
sonivue_warnings(main_window_shot)
