// The text window that lists the current folder and its wave files, and prints that list.
#pragma once

#include <QMainWindow>
#include <QString>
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

  // Sends the next print jobs into this PDF file instead of the default printer; an empty
  // path goes back to the printer.
  static void PrintToPdfFile(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormPaint();
};

// The open text window, or nullptr; its close empties it.
extern TTextInfoWin* TextInfoWin;

// Opens the text window with the folder and the list's captions; does nothing while one is
// open.
void ShowFileListText(const std::string& currentFolder, const std::vector<std::string>& captions);
// Closes the open text window, if any.
void CloseFileListText();
