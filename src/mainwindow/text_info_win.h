// The text window that lists the current folder and its wave files, and prints that list.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;

class TTextInfoWin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TTextInfoWin(QWidget* parent = nullptr);

  QPlainTextEdit* Memo = nullptr;
  QMenu* Dateiliste = nullptr;
  QAction* Drucken = nullptr;

  void DruckenClick();
  // The folder the list shows, as a program path: the PDF save dialog starts there.
  void SetListedFolder(const std::string& programFolder);

  // Sends the next print jobs into this PDF file instead of the default printer; an empty
  // path goes back to the printer.
  static void PrintToPdfFile(const QString& path);
  // Answers the save dialog that asks where the list goes as a PDF when no printer is set
  // up: the chooser gets the suggested path and returns the chosen one, empty for Cancel.
  // An empty chooser goes back to the dialog.
  static void ChoosePdfFileWith(std::function<QString(const QString& suggested)> chooser);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormPaint();
  // Where the list goes instead of a missing printer: empty when the user declines.
  QString AskForPdfFile();

  std::string listedFolder_;
};

// The open text window, or nullptr; its close empties it.
extern TTextInfoWin* TextInfoWin;

// Opens the text window with the folder and the list's captions; does nothing while one is
// open.
void ShowFileListText(const std::string& currentFolder, const std::vector<std::string>& captions);
// Closes the open text window, if any.
void CloseFileListText();
