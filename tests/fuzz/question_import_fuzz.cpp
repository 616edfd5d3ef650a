// Any bytes as a teacher's question file, under every name the format is
// told by: the import never crashes or hangs, every collection it writes
// passes the check and asks the questions it says, and every finding names a
// row or line of the source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collection/question_import.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kesimo::collection;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"", "q.csv", "q.tsv", "q.aiken", "q.gift"}) {
    Import imported = importQuestions(bytes, name, "TITLE");
    for (const ImportedCollection& c : imported.collections) {
      CheckResult checked = checkCollection(c.bytes);
      KESIMO_FUZZ_CHECK(checked.passes());
      KESIMO_FUZZ_CHECK(checked.questionsAsked() == c.questions);
      KESIMO_FUZZ_CHECK(c.questions >= 1 && c.questions <= kQuestionsPerCollection);
    }
    for (const Finding& f : imported.findings) KESIMO_FUZZ_CHECK(f.line >= 0 && !f.text.empty());
  }
  return 0;
}
