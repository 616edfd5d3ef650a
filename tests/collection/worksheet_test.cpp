// The worksheet's sheets: every question with its choices, a line for the
// name and a box for the score, the key on a sheet of its own; every line
// within the grid, no question split between sheets.
#include "collection/worksheet.h"

#include <gtest/gtest.h>

#include <string>

#include "collection/collection_tool.h"
#include "text/text.h"

namespace kesimo::collection {
namespace {

// A collection of 25 questions at the lines' limits (full-width), or short.
CheckResult collectionOf(bool longest) {
  std::string text = "※1 T\n";
  for (int q = 1; q <= 25; ++q) {
    std::string question = longest ? std::string() : "もんだい" + std::to_string(q);
    std::string choice = longest ? std::string() : "こたえ";
    if (longest) {
      for (int i = 0; i < 31; ++i) question += "も";
      for (int i = 0; i < 28; ++i) choice += "こ";
    }
    text += question + "\n" + choice + "\n" + choice + "\n" + choice + "\n" + std::to_string(q % 3 + 1) + "\n";
  }
  return checkCollection(convertCollection(text).bytes);
}

TEST(Worksheet, LinesStayInTheGridAndQuestionsStayWhole) {
  for (bool longest : {false, true}) {
    Worksheet sheet(collectionOf(longest));
    EXPECT_EQ(sheet.questions(), 25);
    for (const auto& lines : sheet.sheets()) {
      EXPECT_LE(lines.size(), static_cast<std::size_t>(Worksheet::kSheetLines));
      for (const std::string& line : lines) EXPECT_LE(sjis::columns(line), std::size_t{Worksheet::kColumns}) << line;
      // A sheet never begins with the choices of a question from the sheet before.
      EXPECT_EQ(sjis::toUtf8(lines.front()).find("①"), std::string::npos);
    }
    // The key: its own sheets, one answer a question.
    std::string key;
    for (std::size_t s = sheet.keySheet(); s < sheet.sheets().size(); ++s)
      for (const std::string& line : sheet.sheets()[s]) key += sjis::toUtf8(line) + "\n";
    EXPECT_EQ(key.rfind("こたえ", 0), 0u);
    EXPECT_NE(key.find("25. ②"), std::string::npos) << key;
    std::string page = sheet.pageText();
    EXPECT_EQ(static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n')),
              sheet.sheets().size() * Worksheet::kSheetLines);
  }
  // Short questions: the choices on one line, 25 questions on two sheets.
  Worksheet brief(collectionOf(false));
  EXPECT_EQ(brief.keySheet(), 2u);
  std::string first = sjis::toUtf8(brief.sheets()[0][0]);
  EXPECT_EQ(first, "「T」　ぜんぶで 25 もん");
  std::string all;
  for (const std::string& line : brief.sheets()[0]) all += sjis::toUtf8(line) + "\n";
  EXPECT_NE(all.find("なまえ"), std::string::npos);
  EXPECT_NE(all.find("／25てん│"), std::string::npos);
  EXPECT_NE(all.find(" 1. もんだい1\n    ①こたえ　　②こたえ　　③こたえ\n"), std::string::npos) << all;
}

}  // namespace
}  // namespace kesimo::collection
