// The programs as plain commands: what they write outside the game's screen
// (the usage, the collection tool's lines, the warnings on standard error)
// and how they take a command line they do not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal/terminal_charset.h"
#include "tests/support/built_program.h"
#include "tests/support/pty_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_locales.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::runCommand;

std::string program(const char* name) { return testing::builtProgram(name); }

// ---- An unknown --word ------------------------------------------------------------

TEST(CommandLine, AnUnknownDoubleDashWordIsNamedWithTheUsageAndExitStatus2) {
  struct Case {
    const char* program;
    const char* word;
    const char* usageStart;
  };
  const Case cases[] = {
      {"kesimo", "--frobnicate", "kesimo — "},
      {"kesimo", "--hlep", "kesimo — "},
      {"vexc", "--frobnicate", "vexc — "},
      {"vexc", "--hlep", "vexc — "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.word);
    // The /X options around it do not change that.
    CommandResult r = runCommand({program(c.program), "/L350", c.word, "/M"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    const std::string line = std::string(c.program) + ": " + c.word + " というオプションはありません (unknown option " +
                             c.word + ")\n";
    EXPECT_EQ(r.errors.substr(0, line.size()), line) << r.errors;
    EXPECT_EQ(r.errors.find(c.usageStart), line.size()) << r.errors;
    EXPECT_NE(r.errors.find("使い方 (usage): "), std::string::npos) << r.errors;
  }
  // The chooser's own words stay its own.
  EXPECT_EQ(runCommand({program("vexc"), "--check"}).status, 1);
}

// ---- In the locale's character set --------------------------------------------------

// One command in a locale: its standard output and standard error.
CommandResult runIn(const std::string& locales, const std::string& locale, const std::vector<std::string>& args,
                    const std::string& mdelay = "") {
  std::vector<std::string> environment = {"LOCPATH=" + locales, "LC_ALL=" + locale};
  if (!mdelay.empty()) environment.push_back("MDELAY=" + mdelay);
  return runCommand(args, environment);
}

TEST(LocaleText, EveryTextOutsideTheScreenComesInTheLocalesSet) {
  testing::TempDir localeFolder{"kesimo-locales"};
  const std::string locales = localeFolder.path().string();
  std::string missing;
  ASSERT_TRUE(testing::makeJapaneseLocales(locales, missing)) << "localedef could not make " << missing;
  testing::TempDir work{"kesimo-locale-text"};
  const fs::path dir = work.path();
  fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", dir, fs::copy_options::recursive);
  {
    std::ofstream in(dir / "in.txt", std::ios::binary);
    for (int q = 1; q <= 24; ++q) in << "もんだい " << q << "\nあ\nい\nう\n1\n";
  }
  const std::string collection = (dir / "VEX.DAT").string();
  const std::string in = (dir / "in.txt").string();
  const std::string out = (dir / "OUT.VEX").string();
  // What each command writes under a UTF-8 locale is what it writes under
  // the others, converted.
  const std::vector<std::vector<std::string>> commands = {
      {program("kesimo"), "--help"},  {program("vexc"), "--help"},         {program("vexc"), "--check", collection},
      {program("vexc"), "--check", dir.string()}, {program("vexc"), "--convert", in, out},
      {program("kesimo"), "--frobnicate"},
  };
  for (const auto& [locale, set] : {std::pair{"ja_JP.EUC-JP", "EUC-JP"}, {"ja_JP.SJIS", "CP932"}}) {
    TerminalCharset charset(set);
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(locale) + ": " + command[1]);
      CommandResult utf8 = runIn(locales, "C.UTF-8", command);
      CommandResult local = runIn(locales, locale, command);
      ASSERT_FALSE(utf8.output.empty() && utf8.errors.empty());
      EXPECT_EQ(local.status, utf8.status);
      EXPECT_EQ(local.output, charset.encode(utf8.output));
      EXPECT_EQ(local.errors, charset.encode(utf8.errors));
      EXPECT_EQ(local.output.find("使い方"), std::string::npos);
    }
    // The warning about MDELAY, from the game on pipes (it ends at once:
    // there is no input).
    SCOPED_TRACE(locale);
    CommandResult utf8 = runIn(locales, "C.UTF-8", {program("kesimo"), "/L10"}, "abc");
    CommandResult local = runIn(locales, locale, {program("kesimo"), "/L10"}, "abc");
    ASSERT_NE(utf8.errors.find("MDELAY は 1 から 100000 まで"), std::string::npos) << utf8.errors;
    EXPECT_NE(utf8.errors.find("(MDELAY is a tick of 1 to 100000 microseconds"), std::string::npos) << utf8.errors;
    EXPECT_EQ(local.errors, charset.encode(utf8.errors));
  }
}

// On a terminal the warning stands before the first screen is drawn, and a
// run says it once: the chooser the game starts does not say it again.
TEST(Warnings, MdelayIsSaidOnTheTerminalBeforeTheFirstScreen) {
  testing::TempDir play{"kesimo-mdelay"};
  fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", play.path(), fs::copy_options::recursive);
  testing::ProcessOptions options;
  options.directory = play.path().string();
  options.environment = {{"MDELAY", "abc"}, {"KESIMO_AMBIGUOUS", "narrow"}, {"TERM", "xterm-256color"}};
  testing::PtyProcess p({program("kesimo"), "/L20"}, options);
  ASSERT_TRUE(p.waitFor("なんばんのケシモでゲームする？", 20000)) << p.output();
  const std::string said = "MDELAY は 1 から 100000 まで (マイクロ秒) の数にしてください。既定の 532 で動きます "
                           "(MDELAY is a tick of 1 to 100000 microseconds; running with the usual 532)";
  std::size_t at = p.output().find(said);
  ASSERT_NE(at, std::string::npos) << p.output();
  EXPECT_LT(at, p.output().find("\x1b[2J")) << "before the first screen";
  std::size_t before = p.mark();
  p.write("\t");
  ASSERT_TRUE(p.waitFor("VEXC", 20000, before) || p.waitFor("ジャンル", 20000, before)) << p.output().substr(before);
  EXPECT_EQ(p.output().find(said, at + 1), std::string::npos) << "said once";
}

}  // namespace
}  // namespace kesimo
