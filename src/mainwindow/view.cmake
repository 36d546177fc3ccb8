# Waveform drawing and the text window.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)

add_library(mainwindow_view STATIC
  text_info_print.cpp
  text_info_win.cpp
  waveform_trace.cpp
  waveform_view.cpp
)
set_target_properties(mainwindow_view PROPERTIES AUTOMOC ON)
target_link_libraries(mainwindow_view PUBLIC wavefile platform Qt6::Widgets Qt6::PrintSupport)
target_include_directories(mainwindow_view PUBLIC ${PROJECT_SOURCE_DIR}/src)
sonivue_warnings(mainwindow_view)
