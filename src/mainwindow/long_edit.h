// A long edit (strip, split, extraction) run on a worker thread while the window stays
// drawn: after half a second a progress dialog shows how far it is and offers to cancel.
#pragma once

#include <QString>
#include <functional>

#include "wavefile/edit_progress.h"

class QWidget;

namespace mainwindow {

// The edit, handed the progress callback to pass on to the engine; returns its result.
using LongEdit = std::function<int(const wavefile::EditProgress&)>;

// The dialog's object name, for tests.
inline constexpr const char* kEditProgressDialogName = "EditProgressDialog";

// Runs `edit` on a worker thread and returns its result once it has ended. Meanwhile the
// event loop runs: windows repaint, the edit's boxes are shown here, and the user's input to
// every window open before is held back (no other edit can start; a window cannot close).
// After half a second a dialog over `window` shows `label` and how far the edit is; its
// "Abbrechen" stops the edit at its next block.
int RunLongEdit(QWidget* window, const QString& label, const LongEdit& edit);

// True while RunLongEdit runs.
bool LongEditRunning();

// Tests hold the edit at a block with this: called on the worker after each progress report,
// before the edit learns whether to go on. An empty function removes it.
void SetLongEditBlockHookForTests(std::function<void()> hook);

}  // namespace mainwindow
