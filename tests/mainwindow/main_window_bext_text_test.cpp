// The Broadcast Wave description in the description panel: Latin-1 and UTF-8 texts read as
// the properties window reads them, and saved so that they read back as the user typed them.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "main_window_fixture.h"
#include "properties/properties_win.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace window_test;
using namespace testing_support;

namespace {

class BextTextTest : public MainWindowTest {
 protected:
  // The description as the properties window shows it for the selected file.
  QString PropertiesDescription() {
    QTest::mouseClick(Window().SpeedButton2, Qt::LeftButton);
    if (!PropertiesWin) return "(no window)";
    auto* pages = PropertiesWin->findChild<QTabWidget*>("PageControl1");
    QString shown = "(no page)";
    for (int i = 0; i < pages->count(); ++i) {
      if (pages->tabText(i) != "bext") continue;
      for (auto* memo : pages->widget(i)->findChildren<QPlainTextEdit*>())
        if (memo->pos() == QPoint(8, 52)) shown = memo->toPlainText();
    }
    PropertiesWin->close();
    return shown;
  }

  // Types at the end of the description and saves it, as a user does.
  void TypeAndSave(const QString& typed) {
    QPlainTextEdit* memo = Window().BEXTmemo;
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : typed) {
      // QTest types ASCII only; a German keyboard sends umlauts as keys of their own.
      if (c.unicode() < 0x80)
        QTest::keyClick(memo, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
    }
    QTest::mouseClick(Window().BEXTbutton, Qt::LeftButton);
  }
};

TEST_F(BextTextTest, ReadsEachDescriptionAsThePropertiesWindowAndSavesItAsTyped) {
  struct Case {
    std::string file;
    std::string bytes;
    std::string shown;  // UTF-8
    std::string typed;  // Latin-1 keys
    std::string saved;
  };
  const Case cases[] = {
      // Latin-1 stays Latin-1, so that the tools that wrote it still read it; UTF-8 stays
      // UTF-8.
      {"latin1.wav", "K\xF6nig", "König",
       " L\xFC"
       "dwig",
       "K\xF6nig L\xFC"
       "dwig"},
      {"utf8.wav", "K\xC3\xB6nig", "König", " T\xFCr", "K\xC3\xB6nig T\xC3\xBCr"},
      // An ASCII field takes Latin-1 too: the tools that read bext take it so.
      {"ascii.wav", "Konig", "Konig", " T\xFCr", "Konig T\xFCr"},
  };
  for (const Case& c : cases) Put(c.file, BwfImage(c.bytes));
  TMainWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ClickItem(QString::fromStdString(c.file));
    const QString shown = QString::fromStdString(c.shown);
    EXPECT_EQ(w.BEXTmemo->toPlainText(), shown);
    EXPECT_EQ(PropertiesDescription(), shown);

    const QString typed = QString::fromLatin1(c.typed);
    TypeAndSave(typed);
    EXPECT_EQ(ReadNative(Native(c.file)), BwfImage(c.saved));
    EXPECT_EQ(w.BEXTmemo->toPlainText(), shown + typed);
    EXPECT_EQ(PropertiesDescription(), shown + typed);
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(BextTextTest, TheFieldTakes256BytesOfTheTextsEncodingAndNothingIsCut) {
  const std::string full = std::string(255, 'x');
  Put("latin1.wav", BwfImage("\xE4"));
  Put("utf8.wav", BwfImage("\xC3\xA4"));
  TMainWindow& w = Open();

  // 255 letters and an "ä": 256 bytes in Latin-1, 257 in UTF-8.
  ClickItem("latin1.wav");
  w.BEXTmemo->clear();
  TypeAndSave(QString::fromStdString(full) + QChar(0xE4));
  EXPECT_EQ(ReadNative(Native("latin1.wav")), BwfImage(full + "\xE4"));
  EXPECT_EQ(w.BEXTmemo->toPlainText(), QString::fromStdString(full) + QChar(0xE4));
  EXPECT_TRUE(sink.Boxes().empty());

  ClickItem("utf8.wav");
  w.BEXTmemo->clear();
  TypeAndSave(QString::fromStdString(full) + QChar(0xE4));
  EXPECT_EQ(ReadNative(Native("utf8.wav")), BwfImage("\xC3\xA4")) << "left as it was";
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(sink.Texts()[0],
            "Die Beschreibung ist 257 Bytes lang; eine BWF-Beschreibung fasst höchstens 256 "
            "Bytes.");
}

// The window offers to save the description of an RF64 file, and saving it works.
TEST_F(BextTextTest, TheDescriptionOfAnRf64FileIsSaved) {
  const auto image = [](const std::string& description) {
    std::string bext = description;
    bext.resize(602, '\0');
    const std::string samples = Samples16({1, -1, 2, -2});
    return Rf64Image({{"ds64", Ds64Content(0, samples.size(), 2, {})},
                      {"fmt ", FmtContent(2, 44100, 16)},
                      {"bext", bext},
                      {"data", samples}});
  };
  Put("rf64.wav", image("Alt"));
  TMainWindow& w = Open();
  ClickItem("rf64.wav");
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Alt");
  TypeAndSave(" und neu");
  EXPECT_EQ(ReadNative(Native("rf64.wav")), image("Alt und neu"));
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Alt und neu");
  EXPECT_TRUE(sink.Texts().empty());
}

}  // namespace
