# TMainWindow: start-up and menus, layout, drive tree, file list, waveform view handlers,
# playback; and the plain functions behind them.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(mainwindow STATIC
  drive_captions.cpp
  backup_names.cpp
  extraction_offer.cpp
  file_listing.cpp
  long_edit.cpp
  mail_attachment.cpp
  main_window.h
  main_window_file_list.cpp
  main_window_layout.cpp
  main_window_menus.cpp
  main_window_openers.cpp
  main_window_overview.cpp
  main_window_playback.cpp
  main_window_startup.cpp
  main_window_tree.cpp
  main_window_view.cpp
  overview_job.cpp
  overview_strip.cpp
  play_line.cpp
  rename_rules.cpp
  selected_file.cpp
  status_bar_text.cpp
  tree_icons.cpp
  wave_list_widget.cpp
  wave_list_widget.h
  worker_box_relay.cpp
)
set_target_properties(mainwindow PROPERTIES AUTOMOC ON)
target_link_libraries(mainwindow PUBLIC mainwindow_view properties_window generator_window
                      recorder_window wavefile platform sound_service Qt6::Widgets)
target_include_directories(mainwindow PUBLIC ${PROJECT_SOURCE_DIR}/src)
sonivue_warnings(mainwindow)
