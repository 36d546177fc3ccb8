// Tests of the message sinks: the standard-error sink that stands in without a window,
// and the recording sink the other tests read boxes from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/message_sink.h"
#include "support/recording_sink.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(StderrSink, WritesBoxesAsLinesAndAnswersNo) {
  // A null sink brings the standard-error sink back, so the result does not depend on what an
  // earlier test installed.
  InstallMessageSink(nullptr);
  ::testing::internal::CaptureStderr();
  Messages().ErrorBox("Datei kaputt\rZeile zwei", "Lesefehler");
  const bool answer = Messages().AskYesNo("Überschreiben?", "Frage");
  // Fetching the text also ends the capture, so both boxes have to be shown before this.
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer);
  EXPECT_THAT(out, HasSubstr("Lesefehler"));
  EXPECT_THAT(out, HasSubstr("Datei kaputt\nZeile zwei"));
  EXPECT_THAT(out, HasSubstr("Überschreiben?"));
  EXPECT_THAT(out, Not(HasSubstr("\r")));
}

TEST(RecordingSink, RecordsKindTextAndCaptionOfEveryBox) {
  // Constructing the sink is enough to make Messages() reach it; no install call is needed.
  RecordingSink sink;
  Messages().ShowMessage("An Error occured:\rx");
  Messages().WarningBox("Achtung");
  Messages().ErrorBox("Kaputt", "Fehler");
  Messages().AskYesNo("Weiter?", "Frage");
  Messages().InformationBox("Fertig", "Info");
  // The carriage return is kept as given, unlike on standard error, and a box without a caption
  // records an empty one.
  EXPECT_THAT(sink.Boxes(), ElementsAre(RecordedBox{BoxKind::Message, "An Error occured:\rx", ""},
                                        RecordedBox{BoxKind::Warning, "Achtung", ""},
                                        RecordedBox{BoxKind::Error, "Kaputt", "Fehler"},
                                        RecordedBox{BoxKind::Question, "Weiter?", "Frage"},
                                        RecordedBox{BoxKind::Information, "Fertig", "Info"}));
  EXPECT_THAT(sink.Texts(),
              ElementsAre("An Error occured:\rx", "Achtung", "Kaputt", "Weiter?", "Fertig"));
  sink.Clear();
  EXPECT_THAT(sink.Boxes(), IsEmpty());
}

TEST(RecordingSink, AnswersQuestionsFromTheScriptThenNo) {
  RecordingSink sink;
  sink.QueueAnswer(true);
  sink.QueueAnswer(false);
  sink.QueueAnswer(true);
  sink.Clear();  // clears what was shown, not the script
  std::vector<bool> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(Messages().AskYesNo("?", ""));
  // Five questions against three queued answers: true, false, true in queue order, then no twice
  // once the queue is empty.
  EXPECT_THAT(answers, ElementsAre(true, false, true, false, false));
  EXPECT_EQ(sink.Boxes().size(), 5u);
}

TEST(RecordingSink, NestedSinksPutThePreviousOneBack) {
  // Compared by address at the end, which shows that the outer sink, too, put back what was there
  // before it.
  MessageSink* const before = &Messages();
  {
    RecordingSink outer;
    {
      RecordingSink inner;
      Messages().WarningBox("to inner");
      EXPECT_THAT(inner.Texts(), ElementsAre("to inner"));
    }
    Messages().WarningBox("to outer");
    EXPECT_THAT(outer.Texts(), ElementsAre("to outer"));
  }
  EXPECT_EQ(&Messages(), before);
}

TEST(RecordingSink, KeepsEveryBoxFromManyThreads) {
  RecordingSink sink;
  constexpr int kThreads = 4, kBoxes = 500;
  // Every second box is a question, so each thread asks 500 / 2 = 250 and the four ask 1000,
  // exactly the number queued here. An answer lost between threads would come out as no and leave
  // the count short.
  for (int i = 0; i < kThreads * kBoxes / 2; ++i) sink.QueueAnswer(true);
  std::vector<std::thread> threads;
  std::atomic<int> yes{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kBoxes; ++i) {
        if (i % 2 == 0)
          Messages().ShowMessage("m");
        else if (Messages().AskYesNo("q", ""))
          ++yes;
      }
    });
  // Boxes and the count are read only after all threads have ended.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(sink.Boxes().size(), static_cast<std::size_t>(kThreads * kBoxes));
  EXPECT_EQ(yes.load(), kThreads * kBoxes / 2);  // each scripted answer used exactly once
}

}  // namespace
}  // namespace platform
