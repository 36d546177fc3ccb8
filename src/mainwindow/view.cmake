# Waveform drawing and the text window.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)

add_library(mainwindow_view STATIC
  waveform_trace.cpp
  waveform_view.cpp
)
target_link_libraries(mainwindow_view PUBLIC wavefile Qt6::Widgets Qt6::PrintSupport)
target_include_directories(mainwindow_view PUBLIC ${PROJECT_SOURCE_DIR}/src)
sonivue_warnings(mainwindow_view)
