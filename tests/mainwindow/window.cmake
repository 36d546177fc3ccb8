# Tests of TMainWindow: the plain functions behind it, and the real window driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

sonivue_test(main_window_logic_tests unit
  SOURCES main_window_logic_test.cpp
  LIBS mainwindow wave_builder)
