// The game on a terminal whose locale is not UTF-8: its screens come in the
// locale's character set (EUC-JP, Shift-JIS); a locale that cannot show
// Japanese gets UTF-8. The Japanese locales are made for the test with
// localedef in a folder of its own (LOCPATH), so the machine's own locales
// do not matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/terminal/terminal_charset.h"
#include "tests/support/deadline.h"
#include "tests/support/pty_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_locales.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;

std::string programPath(const std::string& name) {
  const char* dir = std::getenv("KESIMO_BUILD_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : KESIMO_BUILD_DIR) + "/" + name;
}

TEST(LocaleCharset, ScreensInTheLocalesSet) {
  testing::TempDir locales{"kesimo-locales"};
  const std::string where = locales.path().string();
  std::string missing;
  ASSERT_TRUE(testing::makeJapaneseLocales(where, missing)) << "localedef could not make " << missing << " (locales)";
  struct Case {
    const char* locale;
    const char* set;  // what the prompt comes in; "" UTF-8
  };
  const Case cases[] = {{"ja_JP.EUC-JP", "EUC-JP"}, {"ja_JP.SJIS", "CP932"}, {"C", ""}, {"C.UTF-8", ""}};
  const std::string prompt = "なんばんのケシモでゲームする？";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    testing::TempDir play{"kesimo-charset"};
    fs::copy(std::string(KESIMO_SOURCE_DIR) + "/samples", play.path(), fs::copy_options::recursive);
    testing::ProcessOptions options;
    options.directory = play.path().string();
    options.environment = {{"LOCPATH", where}, {"LC_ALL", c.locale}, {"KESIMO_AMBIGUOUS", "narrow"},
                           {"TERM", "xterm-256color"}};
    testing::PtyProcess p({programPath("kesimo"), "/L20"}, options);
    TerminalCharset charset(c.set);
    const std::string expected = charset.encode(prompt);
    ASSERT_TRUE(p.waitFor(expected, testing::kDeadlineMs)) << p.output();
    if (*c.set) {
      EXPECT_EQ(p.output().find(prompt), std::string::npos);
    }
    // The frame's padding is that of the UTF-8 screen: "◆ ◇" with a blank
    // after each narrow ambiguous character.
    EXPECT_NE(p.output().find(charset.encode("◆ ◇ ◇ ")), std::string::npos);
    // A full-width digit typed in the terminal's set is echoed in it.
    std::size_t before = p.mark();
    ASSERT_TRUE(p.write(charset.encode("７")));
    EXPECT_TRUE(p.waitFor(charset.encode("７"), testing::kDeadlineMs, before)) << p.output().substr(before);
  }
}

}  // namespace
}  // namespace kesimo
