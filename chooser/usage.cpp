/*
 * Keeps the program's name, version, help text and own option words as compile-time constants and
 * hands them out together by reference.
 */
#include "chooser/usage.h"

#include "versions.h"

namespace kesimo {
namespace {

// The adjacent literals join into one text, so each printed line needs its own \n. Nothing ties
// this text to kOwnWords: a new mode like --check has to be entered in both by hand. -h, --help
// and --version are described here but are not in that list.
constexpr std::string_view kUsage =
    "vexc — kesimo の問題集をえらぶ (chooses the question collection of kesimo)\n"
    "使い方 (usage): vexc [/Ln] [/M] [/F]\n"
    "                vexc --check FILE...\n"
    "                vexc --convert IN OUT\n"
    "                vexc --export COLLECTION.VEX OUT.csv\n"
    "                vexc --worksheet COLLECTION.VEX OUT.pdf\n"
    "\n"
    "  /Ln  待ちの長さ: n 回で 1 秒 (n tick waits make one second)\n"
    "  /M   マウスを使う (use the mouse)\n"
    "  /F   背景色のかわりに反転表示 (reverse video instead of colours)\n"
    "  --check FILE...   問題集を調べる (checks collection files); フォルダなら、\n"
    "                    選択画面に出ないファイルとそのわけも (a genre folder: its\n"
    "                    collections, and the files the chooser skips, and why)\n"
    "  --convert IN OUT  テキストを問題集に (a UTF-8 text into a collection file);\n"
    "                    CSV, TSV, Aiken, GIFT も (spreadsheets, Aiken, GIFT)\n"
    "  --export C OUT    問題集を CSV に (a collection as spreadsheet rows)\n"
    "  --worksheet C OUT プリントの PDF に (a worksheet with its answer key)\n"
    "  -h, --help  この説明 (this help)      --version  版 (the version)\n"
    "\n"
    "えらんだ問題集を VEX.DAT にコピーする (copies the chosen one to VEX.DAT);\n"
    "ジャンルは VEX.CFG から (the genres come from VEX.CFG).\n"
    "キー (keys): カーソル (move), Enter = きめる (take), Tab = 次のページ (next),\n"
    "  F5 / 5 = ジャンル (genre), Esc = やめる (quit)\n"
    "端末 (terminal): 文字コードはロケールから (character set from the locale):\n"
    "  LC_ALL=ja_JP.UTF-8 / ja_JP.eucJP / ja_JP.SJIS (ASCII, C なら UTF-8)\n"
    "  KESIMO_COLOURS=terminal  端末の色のまま (the terminal's own colours;\n"
    "    default: light grey on black)  KESIMO_AMBIGUOUS=wide|narrow\n"
    "くわしくは (more): man 6 vexc\n";

// Read by the collection tool (collection/collection_tool.h).
constexpr std::string_view kOwnWords[] = {"--check", "--convert", "--export", "--worksheet"};

// The values are positional, so their order must match ProgramInfo. The version comes from
// kChooserVersion, which the chooser's screen also shows.
constexpr ProgramInfo kInfo{"vexc", kChooserVersion, kUsage, kOwnWords};

}  // namespace

// The reference stays valid for the whole run, since kInfo has static storage and its texts are
// string literals.
const ProgramInfo& chooserProgramInfo() { return kInfo; }

}  // namespace kesimo
