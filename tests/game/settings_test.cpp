// KESMO.CFG: created with the defaults when missing, read when present, and
// a folder that cannot hold it does not stop the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::GameRun;
using testing::ScriptedPlatform;

const char* const kDefaultFile =
    "◆ ＫＥＳＩＭＯ 設定ファイル\r\n"
    "◆\r\n"
    "◆ マークは全角一文字、メッセージは全角１５文字まで\r\n"
    "◆ ５行目から本文 ↓\r\n"
    "↓\r\n"
    " #### い じ ょ う な し ####\r\n"
    "★\r\n"
    "★★ ポイント・アップ 5 ★★\r\n"
    "△\r\n"
    "×× ポイント・ダウン-3 ××\r\n"
    "△\r\n"
    "×× ポイント・ダウン-4 ××\r\n"
    "△\r\n"
    "×× ポイント・ダウン-5 ××\r\n"
    "▲\r\n"
    "×× ポイント・ダウン-6 ××\r\n"
    "▲\r\n"
    "×× ポイント・ダウン-7 ××\r\n";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The file's lines (UTF-8 here) in Shift-JIS, each with CR LF.
std::string settingsFile(std::initializer_list<const char*> lines) {
  std::string bytes;
  for (const char* line : lines) bytes += sjis::fromUtf8(line) + "\r\n";
  return bytes;
}

void expectDefaults(const Game& game) {
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_EQ(game.settings().mark(slot), Settings::defaultMark(slot)) << slot;
    EXPECT_EQ(game.settings().message(slot), Settings::defaultMessage(slot)) << slot;
  }
  EXPECT_EQ(game.settings().mark(1), "↓"_sj);
  EXPECT_EQ(game.settings().message(7), "×× ポイント・ダウン-7 ××"_sj);
}

TEST(Settings, MissingFileIsCreatedWithTheDefaults) {
  GameRun run("");
  run.game->loadSettings();
  expectDefaults(*run.game);
  EXPECT_EQ(readFile(run.dir.path() / "KESMO.CFG"), sjis::fromUtf8(kDefaultFile));
  EXPECT_EQ(run.console->terminal.openCount(), 0u);
  // Every default message is 28 bytes of mixed half- and full-width text.
  for (int slot = 1; slot <= 7; ++slot) EXPECT_EQ(Settings::defaultMessage(slot).size(), 28u) << slot;
}

TEST(Settings, FileIsReadAndNotRewritten) {
  GameRun run("");
  std::string bytes = settingsFile({"", "", "", "",  // header lines may be anything, even empty
                                    "○", "まる", "◎", "ボーナス!!", "x", "a", "ab", "b",
                                    "□", "０１２３４５６７８９０１２３４", "■", "", "◆", "end"});
  bytes += "more lines are never read\r\n";
  writeFile(run.dir.path() / "KESMO.CFG", bytes);
  run.game->loadSettings();
  const Game& g = *run.game;
  const char* marks[8] = {"", "○", "◎", "x", "ab", "□", "■", "◆"};
  const char* messages[8] = {"", "まる", "ボーナス!!", "a", "b", "０１２３４５６７８９０１２３４", "", "end"};
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_EQ(g.settings().mark(slot), sjis::fromUtf8(marks[slot])) << slot;
    EXPECT_EQ(g.settings().message(slot), sjis::fromUtf8(messages[slot])) << slot;
  }
  EXPECT_EQ(readFile(run.dir.path() / "KESMO.CFG"), bytes);
}

TEST(Settings, LineEndsWithoutCarriageReturnReadTheSame) {
  GameRun run("");
  std::string bytes = sjis::fromUtf8(kDefaultFile);
  std::string lf;
  for (char c : bytes)
    if (c != '\r') lf += c;
  writeFile(run.dir.path() / "KESMO.CFG", lf);
  run.game->loadSettings();
  expectDefaults(*run.game);
}

TEST(Settings, ShortFileLeavesTheRestEmpty) {
  GameRun run("");
  writeFile(run.dir.path() / "KESMO.CFG", settingsFile({"a", "b", "c", "d"}));
  run.game->loadSettings();
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_TRUE(run.game->settings().mark(slot).empty()) << slot;
    EXPECT_TRUE(run.game->settings().message(slot).empty()) << slot;
  }
}

TEST(Settings, OverLongLinesAreNotStored) {
  GameRun run("");
  const std::string sixteenWide = "あいうえおかきくけこさしすせそた";  // 32 bytes
  const std::string fifteenWide = "あいうえおかきくけこさしすせそ";    // 30 bytes
  writeFile(run.dir.path() / "KESMO.CFG",
            settingsFile({"", "", "", "", "★", fifteenWide.c_str(), "abc", sixteenWide.c_str(), "◆◆", "ok"}) +
                std::string(5000, 'x') + "\r\n" + sjis::fromUtf8("△") + "\r\n");
  run.game->loadSettings();
  const Game& g = *run.game;
  EXPECT_EQ(g.settings().mark(1), "★"_sj);
  EXPECT_EQ(g.settings().message(1), sjis::fromUtf8(fifteenWide));
  EXPECT_TRUE(g.settings().mark(2).empty());     // 3 bytes
  EXPECT_TRUE(g.settings().message(2).empty());  // 32 bytes
  EXPECT_TRUE(g.settings().mark(3).empty());     // 4 bytes
  EXPECT_EQ(g.settings().message(3), "ok");
  EXPECT_TRUE(g.settings().mark(4).empty());     // a line of 5000 bytes
  EXPECT_EQ(g.settings().message(4), "△"_sj);
}

TEST(Settings, UnusableFolderOrNameKeepsTheDefaultsInMemory) {
  // A name taken by a folder, and a game folder that does not exist: the
  // file can be neither read nor created.
  {
    GameRun run("");
    std::filesystem::create_directory(run.dir.path() / "KESMO.CFG");
    run.game->loadSettings();
    expectDefaults(*run.game);
    EXPECT_TRUE(std::filesystem::is_directory(run.dir.path() / "KESMO.CFG"));
    EXPECT_EQ(run.console->terminal.openCount(), 0u);
  }
  {
    ScriptedPlatform platform;
    Console console(platform, "", "/nonexistent-kesimo-folder/game");
    Game game(console);
    game.loadSettings();
    expectDefaults(game);
    console.terminal.flush();
    EXPECT_EQ(platform.screen, "");  // no fatal message
  }
}

// A file that is there but may not be read. Permissions do not stop the
// superuser, so the check runs in a child process as an ordinary user.
TEST(SettingsDeathTest, UnreadableFileKeepsTheDefaultsInMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        bool ok = false;
        {
          GameRun run("");
          std::filesystem::path file = run.dir.path() / "KESMO.CFG";
          writeFile(file, settingsFile({"", "", "", "", "x"}));
          chmod(file.c_str(), 0);
          run.game->loadSettings();
          run.console->terminal.flush();
          ok = run.game->settings().mark(1) == "↓"_sj && run.game->settings().message(7) == Settings::defaultMessage(7) &&
               run.platform.screen.empty() && run.console->terminal.openCount() == 0;
        }
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Marks and messages reach the screen inside the course's frames: no line of
// the file may move the cursor or swallow the next character.
TEST(Settings, MarksAndMessagesAreMadeDisplayable) {
  GameRun run("");
  std::string bytes = settingsFile({"", "", "", ""});
  const std::string lines[] = {"\x07" "a", "\x1b[2J\x1b[1;1Hover", "\x82", "ab\x82", "\t", "\r\x7f", "\x1b", "\x81\x40"};
  for (const std::string& line : lines) bytes += line + "\r\n";
  bytes += "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n";
  writeFile(run.dir.path() / "KESMO.CFG", bytes);
  run.game->loadSettings();
  const Game& g = *run.game;
  EXPECT_EQ(g.settings().mark(1).str(), " a");
  EXPECT_EQ(g.settings().message(1).str(), " [2J [1;1Hover");
  EXPECT_EQ(g.settings().mark(2).str(), std::string());
  EXPECT_EQ(g.settings().message(2).str(), "ab");
  EXPECT_EQ(g.settings().mark(3).str(), " ");
  EXPECT_EQ(g.settings().message(3).str(), "  ");  // a CR inside a line, and DEL
  EXPECT_EQ(g.settings().mark(4).str(), " ");
  EXPECT_EQ(g.settings().message(4).str(), "\x81\x40");
}

// A full disk at the first start: the file cannot be written whole. No
// KESMO.CFG is left (not even an empty one, which every later start would
// read as empty marks), the game plays with the defaults, and the next start
// creates the file. The full disk is a file size limit, in a child process.
TEST(SettingsDeathTest, AFullDiskLeavesNoFileAndTheNextStartCreatesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}}) {
    EXPECT_EXIT(
        {
          signal(SIGXFSZ, SIG_IGN);
          rlimit old{};
          getrlimit(RLIMIT_FSIZE, &old);
          rlimit full = old;
          full.rlim_cur = limit;
          bool ok = setrlimit(RLIMIT_FSIZE, &full) == 0;
          {
            GameRun run("");
            std::filesystem::path file = run.dir.path() / "KESMO.CFG";
            run.game->loadSettings();
            run.console->terminal.flush();
            ok = ok && !std::filesystem::exists(file) && run.game->settings().mark(1) == "↓"_sj &&
                 run.game->settings().message(7) == Settings::defaultMessage(7) && run.platform.screen.empty() &&
                 run.console->terminal.openCount() == 0;
            ok = ok && std::filesystem::directory_iterator(run.dir.path()) == std::filesystem::directory_iterator();
            setrlimit(RLIMIT_FSIZE, &old);
            run.restart("");
            run.game->loadSettings();
            ok = ok && readFile(file) == sjis::fromUtf8(kDefaultFile);
          }
          std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "limit " << limit;
  }
}

TEST(Settings, GameGoesOnWhenTheFileCannotBeCreated) {
  GameRun run("/G /L350");
  std::filesystem::create_directory(run.dir.path() / "KESMO.CFG");
  run.when("なんばんのケシモでゲームする？"_sj, "1\r").when("どのみちにする？"_sj, "\x1c");
  run.when("どのみちにする？"_sj, "\x1b");
  EXPECT_EQ(run.run(), 0);
  EXPECT_NE(run.platform.screen.find("×× ポイント・ダウン-5 ××"_sj), std::string::npos);
  EXPECT_EQ(run.platform.screen.find("オープンされていないファイル"_sj), std::string::npos);
}

}  // namespace
}  // namespace kesimo
