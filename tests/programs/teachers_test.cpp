// vexc for teachers, as a whole program: questions kept in a spreadsheet
// (Shift-JIS CSV as Excel saves it, UTF-8 CSV with a byte order mark, a
// tab-separated paste), in Aiken or in GIFT turned into collections that
// pass `vexc --check`, with every finding by its row or line; a collection
// as CSV and back; a collection as a worksheet PDF read back with pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/pdf_tools.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "text/text.h"

namespace kesimo {
namespace {

using testing::runCommand;

std::string vexc() { return std::string(KESIMO_BUILD_DIR) + "/vexc"; }
std::string fixture(const std::string& name) { return std::string(KESIMO_SOURCE_DIR) + "/tests/programs/import/" + name; }

// Binary mode keeps the CR LF ends and the Shift-JIS bytes as they are on disk, which the
// comparisons below depend on. A file that cannot be opened reads as an empty string, so a missing
// output shows up as a failed comparison.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One source file with everything its conversion must report and write. The values must agree with
// the fixture under tests/programs/import: a line added to or removed from a fixture shifts the
// numbers in rows.
struct Source {
  const char* file;
  const char* described;            // how vexc names the source
  std::vector<int> rows;            // the rows or lines findings name, in order
  int questions;                    // taken into the collection
  std::vector<const char*> texts;   // found in the collection as written (quoted commas, escapes)
};

// GoogleTest finds this overload through the namespace of Source and prints the file name in
// failure messages; without it the parameter would be shown as raw bytes.
void PrintTo(const Source& s, std::ostream* os) { *os << s.file; }

class ImportedSource : public ::testing::TestWithParam<Source> {};

TEST_P(ImportedSource, BecomesACollectionThatPassesTheCheckWithFindingsByRow) {
  const Source& s = GetParam();
  testing::TempDir folder("vexc-import");
  std::string out = (folder.path() / "MONDAI.VEX").string();
  testing::CommandResult converted = runCommand({vexc(), "--convert", fixture(s.file), out});
  // Left-out questions make the status 1; what could be taken is written.
  EXPECT_EQ(converted.status, 1) << converted.output;
  EXPECT_NE(converted.output.find(s.described), std::string::npos) << converted.output;
  std::vector<int> rows;
  // Findings are recognised by the full path as it was passed to vexc, followed by a colon and a
  // number.
  std::string prefix = fixture(s.file) + ":";
  for (std::size_t at = converted.output.find(prefix); at != std::string::npos;
       at = converted.output.find(prefix, at + 1)) {
    // When the output ends right after the prefix, the index equals size() and operator[] gives
    // the terminating null character, which is no digit. Mentions of the file without a number are
    // passed over the same way. std::stoi stops at the first character that is no digit, so "5:
    // ..." gives 5.
    char next = converted.output[at + prefix.size()];
    if (next >= '0' && next <= '9') rows.push_back(std::stoi(converted.output.substr(at + prefix.size())));
  }
  // The whole vectors are compared, so a finding that is missing, repeated or out of order fails
  // as well as one with a wrong number.
  EXPECT_EQ(rows, s.rows) << converted.output;
  // The blank before the number keeps a count of 4 from matching inside 14.
  EXPECT_NE(converted.output.find(" " + std::to_string(s.questions) + " 問 ("), std::string::npos) << converted.output;

  testing::CommandResult checked = runCommand({vexc(), "--check", out});
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_NE(checked.output.find("出題 " + std::to_string(s.questions) + " 問"), std::string::npos) << checked.output;
  // The collection is written in Shift-JIS while the expected texts here are UTF-8, so it is
  // decoded before the search.
  std::string text = sjis::toUtf8(readAll(out));
  for (const char* expected : s.texts) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The texts also pin down how a record is laid out: in questions.aiken the last choice ぱん is
// followed by a line holding 2, the number of the right choice, ごはん.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImportedSource,
    ::testing::Values(
        Source{"excel-sjis.csv", "CSV (Shift-JIS)", {1, 5, 6}, 4,
               {"ワン,ワン", "ぎょうの なかで かわる もんだい", "\r\n1\r\n"}},
        Source{"sheets-bom.csv", "CSV (UTF-8 BOM つき", {1, 4, 5}, 2, {"うみ,かわ", "くるまの タイヤは いくつ？"}},
        Source{"paste.tsv", "TSV (UTF-8)", {1, 4, 5}, 2, {"あさ, ひる, よる: あかるいのは？", "ふたつの ぎょうの もんだい"}},
        Source{"questions.aiken", "Aiken (UTF-8)", {13, 20}, 3,
               {"やさいは どれ？ (にんじん, たまご, さかな)", "ごはん\r\nぱん\r\n2\r\n"}},
        Source{"quiz.gift", "GIFT (UTF-8)", {2, 14, 16, 18}, 3,
               {"1 + 1 = ?, 2 + 2 = ? の こたえは", "{1}", "あかい くだものは？\r\nりんご\r\n"}}),
    [](const ::testing::TestParamInfo<Source>& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, and each must
      // be unique: excel-sjis.csv becomes excel_sjis_csv.
      std::string name = info.param.file;
      for (char& c : name)
        if (c == '.' || c == '-') c = '_';
      return name;
    });

// Rows of a spreadsheet: n questions, each its own.
std::string manyRows(int n) {
  std::string text = "もんだい,せんたくし1,せんたくし2,せんたくし3,せいかい\n";
  // The number in the question text tells later which rows went into which collection; the right
  // answer is always choice 2.
  for (int q = 1; q <= n; ++q) text += "もんだい " + std::to_string(q) + ",あ,い,う,2\n";
  return text;
}

TEST(ImportedSource, MoreThan25QuestionsBecomeSeveralCollections) {
  testing::TempDir folder("vexc-import");
  folder.write("week.csv", manyRows(60));
  testing::CommandResult converted =
      runCommand({vexc(), "--convert", folder.file("week.csv").string(), folder.file("WEEK.VEX").string()});
  ASSERT_EQ(converted.status, 0) << converted.output;
  // A collection takes 25 questions, so 60 split into 25, 25 and 10. The first file keeps the
  // given name, the next ones get 2 and 3 before the extension.
  const std::vector<std::pair<const char*, int>> expected{{"WEEK.VEX", 25}, {"WEEK2.VEX", 25}, {"WEEK3.VEX", 10}};
  for (const auto& [name, questions] : expected) {
    testing::CommandResult checked = runCommand({vexc(), "--check", folder.file(name).string()});
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("出題 " + std::to_string(questions) + " 問"), std::string::npos) << checked.output;
  }
  std::string second = sjis::toUtf8(readAll(folder.file("WEEK2.VEX")));
  // rfind with position 0 matches only at the start. The second collection has its own numbered
  // title and begins with question 26, right after the 25 of the first.
  EXPECT_EQ(second.rfind("※1 week2\r\nもんだい 26\r\n", 0), 0u) << second;
}

TEST(ExportedRows, AreTheTemplatesColumnsAndComeBackAsTheSameCollection) {
  testing::TempDir folder("vexc-export");
  std::string sample = std::string(KESIMO_SOURCE_DIR) + "/samples/SANSU/たし100.VEX";
  testing::CommandResult exported = runCommand({vexc(), "--export", sample, folder.file("tasi.csv").string()});
  ASSERT_EQ(exported.status, 0) << exported.output;
  std::string csv = readAll(folder.file("tasi.csv"));
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBFもんだい,せんたくし1,せんたくし2,せんたくし3,せいかい\r\n", 0), 0u) << csv;
  testing::CommandResult back =
      runCommand({vexc(), "--convert", folder.file("tasi.csv").string(), folder.file("TASI.VEX").string()});
  ASSERT_EQ(back.status, 0) << back.output;
  // The same records; the header line holds the title the CSV cannot.
  std::string original = readAll(sample);
  std::string again = readAll(folder.file("TASI.VEX"));
  // Both files are compared byte for byte from the end of their first line on. A file without any
  // CR LF makes substr throw, which fails the test too.
  EXPECT_EQ(original.substr(original.find("\r\n")), again.substr(again.find("\r\n")));
}

TEST(Worksheet, HoldsEveryQuestionAndChoiceAndTheKeyOnItsOwnPage) {
  // The macro returns from the function it stands in, so it belongs directly in the test body,
  // before any work is done.
  KESIMO_REQUIRE_PDF_TOOLS();
  testing::TempDir folder("vexc-worksheet");
  testing::CommandResult converted =
      runCommand({vexc(), "--convert", fixture("questions.aiken"), folder.file("AIKEN.VEX").string()});
  ASSERT_EQ(converted.status, 1) << converted.output;
  std::string pdf = folder.file("aiken.pdf").string();
  testing::CommandResult drawn = runCommand({vexc(), "--worksheet", folder.file("AIKEN.VEX").string(), pdf});
  ASSERT_EQ(drawn.status, 0) << drawn.output;
  testing::CommandResult text = runCommand({"pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
  ASSERT_EQ(text.status, 0);
  std::vector<std::string> pages;
  std::size_t from = 0;
  // pdftotext ends every page with a form feed, so each feed closes one page and nothing after the
  // last one is counted.
  for (std::size_t feed = text.output.find('\f'); feed != std::string::npos; feed = text.output.find('\f', from)) {
    // Blanks depend on the layout pdftotext reconstructs, so they are taken out; this is why the
    // expected texts below have none, even after the commas in the brackets. Line ends stay.
    pages.push_back(testing::visibleCharacters(text.output.substr(from, feed - from)));
    from = feed + 1;
  }
  // This has to stop the test, since both pages are indexed next.
  ASSERT_EQ(pages.size(), 2u) << text.output;
  const std::string& sheet = pages[0];
  const std::string& key = pages[1];
  for (const char* expected : {"なまえ", "／3てん", "1.やさいは", "(にんじん,たまご,さかな)", "①にんじん", "②たまご",
                               "③さかな", "2.くだものは", "①りんご", "②ごはん", "③ぱん", "3.さいごの", "①はい",
                               "②いいえ", "③たぶん"})
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\n" << sheet;
  for (const char* expected : {"こたえ", "1.①にんじん", "2.②ごはん", "3.②いいえ"}) {
    EXPECT_NE(key.find(expected), std::string::npos) << expected << "\n" << key;
    // The key's entries must not show on the sheet the pupils get. There a question's number is
    // followed by its text, not by a circled choice, so "2.②ごはん" can only come from the key.
    EXPECT_EQ(sheet.find(expected), std::string::npos) << expected;
  }
}

TEST(Worksheet, FitsAFullCollectionOnFewSheets) {
  KESIMO_REQUIRE_PDF_TOOLS();
  testing::TempDir folder("vexc-worksheet");
  std::string pdf = folder.file("tasi.pdf").string();
  std::string sample = std::string(KESIMO_SOURCE_DIR) + "/samples/SANSU/たし100.VEX";
  testing::CommandResult drawn = runCommand({vexc(), "--worksheet", sample, pdf});
  ASSERT_EQ(drawn.status, 0) << drawn.output;
  EXPECT_NE(drawn.output.find("25 questions on 3 B5 sheets, the answer key on sheet 3"), std::string::npos)
      << drawn.output;
  testing::CommandResult info = runCommand({"pdfinfo", pdf});
  EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
}

TEST(Worksheet, ACollectionWithoutQuestionsOrAFileThatIsNoneIsRefused) {
  testing::TempDir folder("vexc-worksheet");
  // Only a header line in Shift-JIS, with no question after it. The next file is UTF-8 instead of
  // Shift-JIS, and missing.VEX is never created.
  folder.write("EMPTY.VEX", "\x81\xA6 1 EMPTY\r\n");
  folder.write("utf8.VEX", "もんだい\n");
  for (const char* in : {"EMPTY.VEX", "utf8.VEX", "missing.VEX"}) {
    testing::CommandResult drawn =
        runCommand({vexc(), "--worksheet", folder.file(in).string(), folder.file("out.pdf").string()});
    EXPECT_EQ(drawn.status, 1) << in;
    // All three runs name the same output, so a PDF left by one would also fail the runs after it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.pdf"))) << in;
  }
}

}  // namespace
}  // namespace kesimo

namespace kesimo {
namespace {

TEST(ExportedRows, AWrongCommandLineOrOutIsRefusedAndNothingIsWritten) {
  testing::TempDir folder("vexc-export");
  std::string sample = std::string(KESIMO_SOURCE_DIR) + "/samples/SANSU/たし100.VEX";
  std::filesystem::create_directory(folder.file("dir"));
  // Too few arguments, one too many, an empty output name, the input as its own output, and a
  // directory as the output.
  const std::vector<std::vector<std::string>> lines{
      {"--export"},
      {"--export", sample},
      {"--export", sample, folder.file("a.csv").string(), "more"},
      {"--export", sample, ""},
      {"--export", sample, sample},
      {"--export", sample, folder.file("dir").string()},
      {"--worksheet", sample},
      {"--worksheet", sample, folder.file("dir").string()},
  };
  // Each line is copied, because the table is const and the program's path has to go in front;
  // args[1] is then the option.
  for (std::vector<std::string> args : lines) {
    args.insert(args.begin(), vexc());
    testing::CommandResult r = runCommand(args);
    EXPECT_EQ(r.status, 1) << args[1] << " " << args.size();
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("a.csv")));
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("dir")));
}

}  // namespace
}  // namespace kesimo
