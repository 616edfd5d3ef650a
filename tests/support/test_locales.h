// The Japanese locales a test runs programs in, made with localedef in a
// folder of the test's own (pass it as LOCPATH), so that the machine's own
// locales do not matter: ja_JP.EUC-JP and ja_JP.SJIS.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/run_command.h"

namespace kesimo::testing {

// Makes the locales in folder; false (with the locale named in missing) when
// localedef could not.
inline bool makeJapaneseLocales(const std::string& folder, std::string& missing) {
  for (const auto& [charmap, name] : {std::pair{"EUC-JP", "ja_JP.EUC-JP"}, {"SHIFT_JIS", "ja_JP.SJIS"}}) {
    runCommand({"localedef", "-c", "--no-warnings=ascii", "-i", "ja_JP", "-f", charmap, folder + "/" + name});
    if (!std::filesystem::exists(folder + "/" + name)) {
      missing = name;
      return false;
    }
  }
  return true;
}

}  // namespace kesimo::testing
