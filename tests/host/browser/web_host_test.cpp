// The web host on a native build: the page's side (the imports of
// programs/browser/library.js and the browser's clock) is replaced by fakes that
// record what the host asks for and let a fake clock run.
#include "host/browser/web_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text/text.h"

namespace {

struct FakePage {
  double nowMs = 1000.0;
  double timerLatenessMs = 0;  // how late a browser's timer ends
  std::vector<int> inputWaits;
  std::vector<double> sleeps;
  int screenDirty = 0;
  int syncs = 0;
  int inputArrived = 0;
  // The sheets the page was told to print, each line's characters joined,
  // the lines joined by "\n"; the host tells it through sheetOf.
  std::vector<std::string> pages;
  std::function<std::string()> sheetOf;
  // Runs during a wait for input (the page's events arriving meanwhile).
  std::function<void()> duringWait;
  std::vector<std::string> programsRun;
  // What the game told for the record, as the page gets it.
  std::vector<std::string> record;
};

FakePage* page = nullptr;

}  // namespace

extern "C" {
double emscripten_get_now(void) { return page->nowMs; }
void kesimo_screen_dirty() { ++page->screenDirty; }
void kesimo_print_page() { page->pages.push_back(page->sheetOf()); }
void kesimo_sync_files() { ++page->syncs; }
void kesimo_input_arrived() { ++page->inputArrived; }
void kesimo_question_judged(const char* title, const char* author, int step, const char* question,
                            const char* choice1, const char* choice2, const char* choice3, int answer, int choice,
                            int right) {
  page->record.push_back(std::string(title) + "|" + author + "|" + std::to_string(step) + "|" + question + "|" +
                         choice1 + "|" + choice2 + "|" + choice3 + "|" + std::to_string(answer) + "|" +
                         std::to_string(choice) + "|" + std::to_string(right));
}
void kesimo_game_ended(const char* title, const char* author, int goal, int points) {
  page->record.push_back(std::string(title) + "|" + author + "|" + std::to_string(goal) + "|" + std::to_string(points));
}
void kesimo_wait_input(int milliseconds) {
  page->inputWaits.push_back(milliseconds);
  if (page->duringWait) page->duringWait();
  if (milliseconds > 0) page->nowMs += milliseconds;
}
void kesimo_sleep_ms(double milliseconds) {
  page->sleeps.push_back(milliseconds);
  page->nowMs += milliseconds + page->timerLatenessMs;
}
}

namespace kesimo {

bool runWebProgram(const std::string& dosName, std::string_view commandTail) {
  page->programsRun.push_back(dosName + "|" + std::string(commandTail));
  return dosName == "VEXC.COM";
}

namespace {

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = &fake;
    fake.sheetOf = [this] {
      std::string text;
      for (const auto& line : host.printedSheet()) {
        for (const SheetCharacter& c : line) text += c.text;
        text += '\n';
      }
      return text;
    };
  }
  void TearDown() override { page = nullptr; }
  FakePage fake;
  WebHost host;
};

TEST_F(WebHostTest, WaitsForInputAsAsked) {
  // Without a timeout nothing is waited for: no timer, no yield.
  EXPECT_EQ(host.nextInput(0).kind, InputEvent::Kind::None);
  EXPECT_TRUE(fake.inputWaits.empty());

  // Input already there is taken at once.
  host.pushKeyBytes("\r");
  EXPECT_GE(fake.inputArrived, 1);
  InputEvent e = host.nextInput(25);
  EXPECT_EQ(e.kind, InputEvent::Kind::Byte);
  EXPECT_EQ(e.byte, '\r');
  EXPECT_TRUE(fake.inputWaits.empty());

  // A timed wait yields once with its timeout.
  EXPECT_EQ(host.nextInput(25).kind, InputEvent::Kind::None);
  EXPECT_EQ(fake.inputWaits, std::vector<int>{25});

  // A wait without end yields without a timer until input is there.
  fake.inputWaits.clear();
  int calls = 0;
  fake.duringWait = [&] {
    if (++calls == 3) host.pushKeyBytes("7");
  };
  e = host.nextInput(-1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Byte);
  EXPECT_EQ(e.byte, '7');
  EXPECT_EQ(fake.inputWaits, (std::vector<int>{-1, -1, -1}));
}

TEST_F(WebHostTest, FilesAreSavedAtTheFirstWaitAndAfterTheChooser) {
  host.nextInput(0);
  host.nextInput(0);
  EXPECT_EQ(fake.syncs, 1);
  EXPECT_EQ(host.runProgram({"VEXC.COM", "/M", "/L300"}), 0);
  EXPECT_EQ(fake.syncs, 2);
}

TEST_F(WebHostTest, RunsTheChooserByItsDosName) {
  host.setMouseReporting(true);
  EXPECT_EQ(host.runProgram({"VEXC.COM", "/M", "/L300"}), 0);
  EXPECT_EQ(host.runProgram({"C:\\TOOLS\\vexc.com"}), 0);
  EXPECT_EQ(host.runProgram({"EDIT.COM", "X"}), 2);
  EXPECT_EQ(host.runProgram({}), 2);
  EXPECT_EQ(fake.programsRun, (std::vector<std::string>{"VEXC.COM|/M /L300", "VEXC.COM|", "EDIT.COM|X"}));
  // The caller's mouse reporting is as it was.
  EXPECT_TRUE(host.mouseReporting());
}

// Tick waits of 2660 microseconds (5 ticks of the default delay loop count)
// counted until a second has passed, as the start-up calibration counts
// them: as many as fit in a second, however late the browser's timers end,
// and slept in a few timers of some milliseconds each instead of one each.
TEST_F(WebHostTest, TickWaitsAddUpToRealTime) {
  for (double lateness : {0.0, 1.0, 4.0}) {
    SCOPED_TRACE(lateness);
    fake.timerLatenessMs = lateness;
    fake.sleeps.clear();
    host.sleepMicroseconds(1);  // after other work: a new run
    double start = fake.nowMs;
    int count = 0;
    while (fake.nowMs - start < 1000.0) {
      host.sleepMicroseconds(2660);
      ++count;
    }
    EXPECT_NEAR(count, 1000000 / 2660, 3);
    EXPECT_LT(fake.sleeps.size(), static_cast<std::size_t>(count) / 2);
    for (double ms : fake.sleeps) EXPECT_GE(ms, 6.0);
    fake.nowMs += 500;  // other work before the next run
  }
}

// The tick waits being timed on the clock, the host knows how many
// delayTicks(5) fill a second: the count a measurement of them gives.
TEST_F(WebHostTest, KnowsItsCalibrationWithoutMeasuring) {
  struct Row { std::int32_t tick; std::int32_t calibration; };
  for (Row row : {Row{532, 376}, Row{1, 200000}, Row{1000, 200}, Row{100000, 2}, Row{0, 0}, Row{-5, 0}}) {
    SCOPED_TRACE(row.tick);
    EXPECT_EQ(host.exactDelayCalibration(row.tick), row.calibration);
  }
}

TEST_F(WebHostTest, PointerEventsBecomeTheTerminalsMouseReports) {
  host.pushPointer(0, 0, 10, 5);  // dropped: mouse reporting is off
  EXPECT_EQ(host.nextInput(0).kind, InputEvent::Kind::None);
  host.pushPointer(1, 0, 10, 5);
  host.setMouseReporting(true);
  struct {
    int kind, button, column, row;
    int code;
    bool release;
    int reportedColumn, reportedRow;
  } cases[] = {
      {2, 0, 3, 4, 35, false, 3, 4},      // a move without a button
      {0, 0, 3, 4, 0, false, 3, 4},       // left press
      {2, 0, 5, 4, 32, false, 5, 4},      // a move with the left button held
      {1, 0, 5, 4, 0, true, 5, 4},        // left release
      {0, 2, 80, 25, 2, false, 80, 25},   // right press
      {2, 2, 99, 0, 34, false, 80, 1},    // a move with the right button held, clamped to the screen
      {1, 2, 1, 1, 2, true, 1, 1},        // right release
      {0, 1, 7, 7, 1, false, 7, 7},       // middle press
  };
  for (const auto& c : cases) {
    host.pushPointer(c.kind, c.button, c.column, c.row);
    InputEvent e = host.nextInput(0);
    ASSERT_EQ(e.kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(e.mouse.buttonCode, c.code);
    EXPECT_EQ(e.mouse.release, c.release);
    EXPECT_EQ(e.mouse.column, c.reportedColumn);
    EXPECT_EQ(e.mouse.row, c.reportedRow);
  }
  // A run of moves not yet taken is one report, at the last place.
  host.pushPointer(2, 0, 10, 10);
  host.pushPointer(2, 0, 11, 10);
  host.pushPointer(2, 0, 12, 11);
  InputEvent e = host.nextInput(0);
  EXPECT_EQ(e.mouse.column, 12);
  EXPECT_EQ(e.mouse.row, 11);
  EXPECT_EQ(host.nextInput(0).kind, InputEvent::Kind::None);
  // Bad values change nothing.
  host.pushPointer(5, 0, 1, 1);
  host.pushPointer(0, 9, 1, 1);
  EXPECT_EQ(host.nextInput(0).kind, InputEvent::Kind::None);
}

TEST_F(WebHostTest, ScreenAndPrinter) {
  host.writeScreen("\x1b[2;3HA");
  EXPECT_EQ(fake.screenDirty, 1);
  EXPECT_EQ(host.screen().cell(2, 3).character, U'A');
  host.writeScreen("");
  EXPECT_EQ(fake.screenDirty, 1);

  host.writePrinter("AB\r\n");
  EXPECT_TRUE(fake.pages.empty());
  host.writePrinter("\x87\xe9\r\n\f" "C");
  ASSERT_EQ(fake.pages.size(), 1u);
  EXPECT_EQ(fake.pages[0].substr(0, 7), "AB\n木\n");
  host.writePrinter("\f");
  ASSERT_EQ(fake.pages.size(), 2u);
  EXPECT_EQ(fake.pages[1].substr(0, 2), "C\n");
}

TEST_F(WebHostTest, EnvironmentIsItsOwnSmallMap) {
  EXPECT_FALSE(host.environment("PATH").has_value());
  host.setEnvironment("MDELAY", "600");
  EXPECT_EQ(host.environment("MDELAY").value_or(""), "600");
}

// The game's judgements and ends go to the page in UTF-8.
TEST_F(WebHostTest, TellsThePageWhatTheGameJudged) {
  const std::string title = kesimo::sjis::fromUtf8("さんすう");
  const std::string author = kesimo::sjis::fromUtf8("やまだ");
  const std::string texts[4] = {kesimo::sjis::fromUtf8("１たす１は？"), "1", kesimo::sjis::fromUtf8("に"), "3"};
  JudgedQuestion q;
  q.collection = {title, author};
  q.step = 7;
  for (int k = 0; k < 4; ++k) q.texts[static_cast<std::size_t>(k)] = texts[k];
  q.answer = 2;
  q.choice = 3;
  q.right = false;
  host.questionJudged(q);
  GameEnd end;
  end.collection = {title, author};
  end.goal = false;
  end.points = -2;
  host.gameEnded(end);
  EXPECT_EQ(fake.record, (std::vector<std::string>{"さんすう|やまだ|7|１たす１は？|1|に|3|2|3|0", "さんすう|やまだ|0|-2"}));
  // Nothing of it is on the screen.
  EXPECT_EQ(fake.screenDirty, 0);
}

TEST_F(WebHostTest, ThePointersPositionIsReal) { EXPECT_TRUE(host.pointerPositionIsReal()); }

// A loop that only reads the clock gives the browser its turn now and then;
// clock readings between waits do not.
TEST_F(WebHostTest, ALoopOnTheClockAloneYields) {
  for (int i = 0; i < 100; ++i) {
    host.timeOfDay();
    host.sleepMicroseconds(2660);
  }
  for (double ms : fake.sleeps) EXPECT_GE(ms, 6.0);  // only the tick runs' own sleeps
  std::size_t before = fake.sleeps.size();
  for (int i = 0; i < 1000; ++i) host.timeOfDay();
  EXPECT_EQ(fake.sleeps.size() - before, 900u);
}

}  // namespace
}  // namespace kesimo
