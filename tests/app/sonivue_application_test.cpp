// An exception that escapes a handler of the main window shows the error box with the
// exception's message as caption, and the window goes on working.
#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "app/qt_message_sink.h"
#include "app/sonivue_application.h"
#include "mainwindow/main_window.h"
#include "platform/drive_map.h"
#include "support/in_memory_sound.h"
#include "support/recording_sink.h"

// Throws exceptions out of Qt slots and queued calls and checks that each ends as a recorded error
// box while the event loop keeps running, then checks the German button texts on real message
// boxes. `main` creates the application first, and the tests reach it again through `qApp`. Qt
// Test runs the slots in the order they are declared, between one set-up and one clean-up that
// share the temporary folder `root_` as drive C.
class SonivueApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    std::filesystem::create_directories(root_);
    platform::InstallTestDrives({{'C', root_, platform::DriveType::Fixed, "", "ext4", false}});
  }
  void cleanupTestCase() {
    platform::ClearTestDrives();
    std::filesystem::remove_all(root_);
  }

  void exceptionInASlotShowsTheBoxAndTheWindowGoesOn() {
    platform::RecordingSink sink;
    TMainWindow window;
    auto* application = static_cast<app::SonivueApplication*>(qApp);
    application->SetExceptionHandler(
        [&window](const std::string& message) { window.GlobalExceptionHandler(message); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // From a button's click, from a queued call, and from a shortcut's key.
    auto* faulty = new QPushButton(QStringLiteral("faulty"), &window);
    connect(faulty, &QPushButton::clicked, [] { throw std::runtime_error("Knopf kaputt"); });
    faulty->show();
    QTest::mouseClick(faulty, Qt::LeftButton);
    // A queued call runs only when the event loop turns, so the wait that follows lets this
    // exception arrive before the key press; the boxes are compared in order.
    QTimer::singleShot(0, &window, [] { throw std::runtime_error("Zeitgeber kaputt"); });
    QTest::qWait(20);
    auto* shortcut = new QAction(&window);
    shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(shortcut);
    connect(shortcut, &QAction::triggered, [] { throw std::logic_error("Taste kaputt"); });
    // A shortcut of the default window context fires only while its window is active.
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);

    const std::string text = "Ein Fehler ist aufgetreten.\rBitte beenden Sie diese Anwendung.";
    const std::vector<platform::RecordedBox> expected = {
        {platform::BoxKind::Error, text, "Knopf kaputt"},
        {platform::BoxKind::Error, text, "Zeitgeber kaputt"},
        {platform::BoxKind::Error, text, "Taste kaputt"}};
    QCOMPARE(sink.Boxes(), expected);

    // Emptied so that the single box counted below can come only from the menu action.
    sink.Clear();
    window.findChild<QAction*>(QStringLiteral("SubMenuInfo"))->trigger();
    QCOMPARE(sink.Boxes().size(), std::size_t{1});
    QCOMPARE(sink.Boxes()[0].caption, std::string("Programm-Information"));
    // The handler holds a reference to `window`, which ends with this method, and the last test
    // needs the application without a handler.
    application->SetExceptionHandler(nullptr);
  }

  // Whatever the user's locale (the test runs in an English one), the standard buttons of
  // the program's boxes are German.
  void boxButtonsAreGerman() {
    QStringList seen;
    QTimer watcher;
    watcher.setInterval(10);
    // `AskYesNo` returns only once its box is answered, so the timer must read and click from
    // inside the box's own event loop.
    connect(&watcher, &QTimer::timeout, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !seen.isEmpty()) return;
      for (QAbstractButton* button : box->buttons()) seen << button->text();
      box->button(QMessageBox::No)->click();
    });
    watcher.start();
    app::QtMessageSink sink;
    QVERIFY(!sink.AskYesNo("Datei ersetzen?", "Frage"));
    // The order of the buttons depends on the platform's style; sorting makes the comparison
    // independent of it.
    seen.sort();
    QCOMPARE(seen, QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));

    const struct {
      QMessageBox::StandardButton button;
      const char* text;
    } cases[] = {
        {QMessageBox::Cancel, "Abbrechen"}, {QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}};
    // This box is never shown: adding a standard button already gives it its text, which also
    // covers "Abbrechen", absent from the question above.
    QMessageBox box;
    for (const auto& c : cases) box.addButton(c.button);
    for (const auto& c : cases) QCOMPARE(box.button(c.button)->text(), QString::fromUtf8(c.text));
  }

  void withoutHandlerTheBoxIsShownAllTheSame() {
    platform::RecordingSink sink;
    QObject target;
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("früh"); });
    QTest::qWait(20);
    QCOMPARE(sink.Boxes().size(), std::size_t{1});
    QCOMPARE(sink.Boxes()[0].caption, std::string("früh"));
  }

 private:
  // The process number keeps test runs at the same time from sharing, and deleting, one folder.
  std::string root_ = (std::filesystem::temp_directory_path() /
                       ("sonivue-app-" + std::to_string(QCoreApplication::applicationPid())))
                          .string();
};

// Written out because `QTEST_MAIN` would create a plain `QApplication`, and the cast of `qApp`
// needs this class.
int main(int argc, char** argv) {
  app::SonivueApplication application(argc, argv);
  testing_support::InMemorySoundForRun sound;
  SonivueApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "sonivue_application_test.moc"
