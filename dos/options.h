// The options of a program's command line: single letters after "/", in
// either case, a value written directly behind the letter. Both programs
// read their words with this one parser; each names the letters it knows
// and the others are ignored, as is every word that is no option.
//   /Ln  pauses of n tick waits make a second (a count of 0 or less, or one
//        beyond 32 bits: measured)
//   /O   the alternative tile set (the game)
//   /M   the mouse, the course number on the pad (in the chooser: the mouse)
//   /T   the mouse for lanes and answers, with 19 pixels to a text row (the game)
//   /G   no questions (the game)
//   /F   reverse video instead of background colours
#pragma once

#include <cstdint>
#include <string_view>

namespace kesimo {

// How a program uses the mouse.
enum class MouseMode : std::uint8_t {
  Off,
  Full,             // "/M": everything, the game's course number on the number pad
  LanesAndAnswers,  // "/T": the game's lanes, answers and end prompts only
};

// The letters each program knows.
constexpr std::string_view kGameOptionLetters = "LOMGFT";
constexpr std::string_view kChooserOptionLetters = "LMF";

class ProgramOptions {
 public:
  // Reads the words of a command tail; letters not in knownLetters are no
  // options of the program.
  static ProgramOptions parse(std::string_view commandTail, std::string_view knownLetters);

  // The pause length given with "/L" (the last positive one); 0 when none was.
  std::int32_t delayCalibration() const { return delayCalibration_; }
  // The last of "/M" and "/T"; Off when neither was given.
  MouseMode mouseMode() const { return mouseMode_; }
  // "/T" anywhere: mouse rows 19 pixels high.
  bool tallRows() const { return tallRows_; }
  bool alternativeTiles() const { return alternativeTiles_; }
  bool questionsEnabled() const { return questionsEnabled_; }
  bool backgroundColours() const { return backgroundColours_; }

 private:
  std::int32_t delayCalibration_ = 0;
  MouseMode mouseMode_ = MouseMode::Off;
  bool tallRows_ = false;
  bool alternativeTiles_ = false;
  bool questionsEnabled_ = true;
  bool backgroundColours_ = true;
};

}  // namespace kesimo
