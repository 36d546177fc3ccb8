// The fixture of the main window tests: a private drive map, a sound service without
// sound, a sink that keeps every box, and the real window shown offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "support/in_memory_sound_service.h"
#include "support/recording_sink.h"

namespace window_test {

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // Native folder behind drive C:.
  const std::string& Root() const { return root_; }
  std::string Native(const std::string& relative) const { return root_ + "/" + relative; }
  void Put(const std::string& relative, const std::string& bytes) const;
  void MakeFolder(const std::string& relative) const;
  // Replaces the drive map; the folders of `drives` must exist.
  void UseDrives(const std::vector<platform::TestDrive>& drives);

  // Creates, shows and waits for the window; its first show lists drive C:.
  TMainWindow& Open();
  TMainWindow& Window() { return *window_; }
  // The record of the window's selected file.
  const RWave& Record() const { return window_->selectedFile().Wave(); }

  QStringList ListCaptions() const;
  QStringList PanelTexts() const;
  // A left (or right) click on the list item with this caption, as a user makes it.
  void ClickItem(const QString& caption, Qt::MouseButton button = Qt::LeftButton);
  // The view as it is on the screen now.
  QImage GrabView();

  platform::RecordingSink sink;
  sound::InMemorySoundService sound;

 private:
  std::string root_;
  std::unique_ptr<TMainWindow> window_;
};

// A 16-bit stereo Broadcast Wave file whose "bext" begins with these description bytes.
std::string BwfImage(const std::string& description);

// Rows and colours read back from a grabbed view.
bool HasColourNear(const QImage& image, int x, int y, QColor colour, int tolerance = 2);
// The logical y of the view mapped to a pixel row, as the view's mapping puts it.
int RowOf(int logicalY, int logicalTop, int logicalHeight, int viewHeight);

}  // namespace window_test
