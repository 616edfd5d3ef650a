// The same bytes through the game's loader and through the collection
// checker of vexc --check: they must agree about which steps ask a question
// (and with which texts), the title and the author, and which messages the
// loader shows in which order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "collection/collection_tool.h"
#include "tests/fuzz/game_load.h"

namespace {

using namespace kesimo;

// The loader's message boxes in the order they appear on the screen, by code.
std::vector<int> messagesShown(const std::string& screen) {
  const std::pair<int, std::string> known[] = {
      {1, std::string("問題集の問題が足りません"_sj)},
      {2, std::string("問題集の答が数字ではありません"_sj)},
      {3, std::string("問題集の答の数字が範囲外です"_sj)},
      {5, std::string("問題集の一行が長すぎます"_sj)},
  };
  const std::string box = "\x1b[13;19H";
  std::vector<int> codes;
  for (std::size_t at = screen.find(box); at != std::string::npos; at = screen.find(box, at + 1)) {
    std::string_view text = std::string_view(screen).substr(at + box.size(), 40);
    int code = 0;
    for (const auto& [c, words] : known)
      if (text.find(words) != std::string_view::npos) code = c;
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::LoadedGame loaded(data, size);
  const Game& game = loaded.game;
  const testing::ScriptedPlatform& platform = loaded.platform;
  collection::CheckResult checked =
      collection::checkCollection(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!checked.checked) return 0;  // UTF-8 or UTF-16 text: the checker reads no records
  KESIMO_FUZZ_CHECK(messagesShown(platform.screen) == checked.loadMessages);
  KESIMO_FUZZ_CHECK(game.questions().collectionTitle().view() == checked.title);
  KESIMO_FUZZ_CHECK(game.questions().collectionAuthor().view() == checked.author);
  for (int q = 1; q <= kStepsPerCourse; ++q) {
    const collection::LoadedRecord& record = checked.records[static_cast<std::size_t>(q - 1)];
    KESIMO_FUZZ_CHECK(game.questions().questionAnswer(q) == record.answer);
    for (int k = 1; k <= 4; ++k)
      KESIMO_FUZZ_CHECK(game.questions().questionText(q, k).view() == record.lines[static_cast<std::size_t>(k - 1)]);
  }
  return 0;
}
