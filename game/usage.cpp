/*
 * Joins the program's name, its version and a fixed bilingual help text into one constant record
 * and hands it out by reference.
 */
#include "game/usage.h"

#include "versions.h"

namespace kesimo {
namespace {

// The compiler joins these adjacent literals into one text, so every line needs its own newline,
// and a comma between two of them would break the initializer.
constexpr std::string_view kUsage =
    "kesimo — 森の中を歩くクイズ・ゲーム (a quiz walk through the woods)\n"
    "使い方 (usage): kesimo [/Ln] [/O] [/M] [/T] [/G] [/F]\n"
    "\n"
    "  /Ln  待ちの長さ: n 回で 1 秒 (n tick waits make one second)\n"
    "  /O   もう一つの森の絵 (the alternative tile set)\n"
    "  /M   マウス、コース番号は数字パッドで (mouse; course number on the pad)\n"
    "  /T   マウスでレーンと答え (mouse for lanes and answers)\n"
    "  /G   問題なし (no questions)\n"
    "  /F   背景色のかわりに反転表示 (reverse video instead of colours)\n"
    "  -h, --help  この説明 (this help)      --version  版 (the version)\n"
    "\n"
    "遊ぶフォルダー (play folder) = いまのフォルダー (the current directory):\n"
    "  VEX.DAT 問題集 (questions), KESMO.CFG マーク (marks), VEX.CFG ジャンル\n"
    "コース番号 (course number): 数 + Enter, 0 = おわり (end),\n"
    "  マイナス = 印刷 (negative: print), Tab = 問題を変える (other questions)\n"
    "印刷 (printing): KESIMO_PRINTER = file, file.pdf, |lp (default PRN.TXT)\n"
    "端末 (terminal): 文字コードはロケールから (character set from the locale):\n"
    "  LC_ALL=ja_JP.UTF-8 / ja_JP.eucJP / ja_JP.SJIS (ASCII, C なら UTF-8)\n"
    "  KESIMO_COLOURS=terminal  端末の色のまま (the terminal's own colours;\n"
    "    default: light grey on black)  KESIMO_AMBIGUOUS=wide|narrow\n"
    "くわしくは (more): man 6 kesimo\n";

constexpr ProgramInfo kInfo{"kesimo", kGameVersion, kUsage};

}  // namespace

// The record is a compile-time constant with static lifetime: the reference stays valid for the
// whole run, and no set-up call has to come first.
const ProgramInfo& gameProgramInfo() { return kInfo; }

}  // namespace kesimo
