// The level-bar worker: every 50 ms it moves the two level bars to the current levels,
// through a call that runs on the window's thread while the worker waits for it.
#pragma once

#include <QThread>

class QProgressBar;

class TVolumeBarThread : public QThread {
 public:
  // Created, not yet running: start() resumes it. The bars are not owned.
  TVolumeBarThread(QProgressBar* leftBar, QProgressBar* rightBar);
  ~TVolumeBarThread() override;

  // Asks the worker to end after its current step.
  void Terminate();
  // Waits for the end on the window's thread, running the worker's pending bar update
  // meanwhile, so that the worker's synchronised call cannot deadlock with this wait.
  void WaitFor();

  // Runs on the window's thread on behalf of the worker.
  void UpdateBars();

 protected:
  void run() override;  // the worker's body

 private:
  QProgressBar* LeftBar;
  QProgressBar* RightBar;
};

// Sets a bar's position; below the bar's minimum it shows empty, as the user expects.
void SetBarLevel(QProgressBar* bar, int position);
