// `vexc --check FILE...` and `vexc --convert IN OUT`: the command line and
// the host files around the pure logic of collection_tool.cpp. These run
// before the chooser takes the terminal, as a plain command that writes
// UTF-8 lines.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_names.h"
#include "collection/collection_tool.h"
#include "collection/question_import.h"
#include "collection/worksheet.h"
#include "dos/file_replacement.h"
#include "text/dos_names.h"
#include "text/text.h"

namespace kesimo {
namespace {

using collection::showHostText;

struct HostFile {
  std::string bytes;
  dev_t device = 0;
  ino_t inode = 0;
};

std::string systemError(int error) {
  switch (error) {
    case ENOENT: return "ファイルがありません (no such file)";
    case EACCES:
    case EPERM: return "読む権限がありません (permission denied)";
    case ENOTDIR: return "パス名が誤りです (a directory in the path does not exist)";
    default: return std::string("ファイルを読めません (cannot read the file: ") + std::strerror(error) + ")";
  }
}

constexpr const char* kTooLarge = "ファイルが大きすぎます (the file is larger than 1 MiB; a collection is a few kilobytes)";

// Reads a whole collection-sized file. Only ordinary files are read, so a
// named pipe or a device never makes the tool wait or read without end; a
// file known to be too large is refused before anything of it is read.
bool readHostFile(const char* path, HostFile& file, std::string& error) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = systemError(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = systemError(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "ディレクトリです (this is a directory, not a file)";
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "普通のファイルではありません (not an ordinary file)";
    ::close(fd);
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > collection::kFileLimit) {
    error = kTooLarge;
    ::close(fd);
    return false;
  }
  file.device = st.st_dev;
  file.inode = st.st_ino;
  file.bytes.clear();
  file.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = systemError(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    file.bytes.append(buffer, static_cast<std::size_t>(n));
    // It may have grown since it was looked at.
    if (file.bytes.size() > collection::kFileLimit) {
      error = kTooLarge;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// What kind of thing a name that is not an ordinary file stands for.
const char* kindOfSpecial(mode_t mode) {
  if (S_ISLNK(mode)) return "シンボリックリンクです (OUT is a symbolic link)";
  if (S_ISDIR(mode)) return "ディレクトリです (OUT is a directory; name the file to write)";
  if (S_ISCHR(mode)) return "キャラクタ・デバイスです (OUT is a character device)";
  if (S_ISBLK(mode)) return "ブロック・デバイスです (OUT is a block device)";
  if (S_ISFIFO(mode)) return "名前付きパイプです (OUT is a named pipe, a FIFO)";
  if (S_ISSOCK(mode)) return "ソケットです (OUT is a socket)";
  return "普通のファイルではありません (OUT is not an ordinary file)";
}

std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why the directory search never lists a file of this host name (UTF-8),
// in Japanese and in English, judged by the folder listing's own conversion
// and name rule; empty texts when it is a DOS name (up to 8 bytes, a dot
// and up to 3, in Shift-JIS) that it lists. dosName receives the name's
// Shift-JIS form.
struct NameVerdict {
  std::string japanese;
  std::string english;
  bool listable() const { return japanese.empty(); }
};

NameVerdict judgeHostName(const std::string& hostName, std::string& dosName) {
  auto bytes = [](std::size_t n) { return std::to_string(n); };
  if (!dos::fromHostName(hostName, dosName)) {
    return {"Shift-JIS にない文字があるので DOS の名前になりません",
            "not a DOS 8.3 name: a character of it has no Shift-JIS form"};
  }
  dos::NameCheck check = dos::checkName(dosName);
  std::size_t extension = dosName.size() - std::min(dosName.size(), check.baseLength + 1);
  switch (check.fault) {
    case dos::NameFault::None: return {};
    case dos::NameFault::Character: {
      std::string shown =
          collection::showShiftJis(dosName.substr(check.position, sjis::charLength(dosName, check.position)));
      return {"DOS の名前に使えない文字「" + shown + "」があります",
              "not a DOS 8.3 name: \"" + shown + "\" is not allowed in one"};
    }
    case dos::NameFault::SecondDot:
      return {"点 (.) が二つ以上あります", "not a DOS 8.3 name: it has more than one dot"};
    case dos::NameFault::NoBase:
      return {"点 (.) の前に名前がありません", "not a DOS 8.3 name: nothing stands before the dot"};
    case dos::NameFault::LongBase:
      return {"点の前が " + bytes(check.baseLength) + " バイトです。8 バイト (全角 4 文字) までです",
              "not a DOS 8.3 name: " + bytes(check.baseLength) +
                  " bytes before the dot, at most 8 (4 full-width characters)"};
    case dos::NameFault::NoExtension:
      return {"点の後に拡張子がありません", "not a DOS 8.3 name: nothing follows the dot"};
    case dos::NameFault::LongExtension:
      return {"拡張子が " + bytes(extension) + " バイトです。3 バイトまでです",
              "not a DOS 8.3 name: an extension of " + bytes(extension) + " bytes, at most 3"};
  }
  return {};
}

// Whether the chooser can list a file of this name, with an extension
// beginning VE.
enum class OutName { Listed, GameFile, NotListed, NotDos };

OutName judgeOutName(const std::string& hostName) {
  // Judged as the folder listing judges it, so that a name the chooser
  // would leave out is never taken.
  std::string dosName;
  if (!judgeHostName(hostName, dosName).listable()) return OutName::NotDos;
  std::string folded = dos::foldCase(dosName);
  if (folded == "VEX.DAT") return OutName::GameFile;
  return collection::isCollectionName(folded) ? OutName::Listed : OutName::NotListed;
}

// Replaces path whole with the bytes, so that it holds either its old
// contents or all of the new ones.
bool writeReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  Replacement done = replaceFileWhole(path, bytes);
  if (done.done()) return true;
  const char* reason = std::strerror(done.error);
  if (done.failedStep == ReplaceStep::Folder || done.failedStep == ReplaceStep::Create) {
    error = std::string("書き込み用のファイルを作れません (cannot create a file in the directory of OUT: ") + reason + ")";
  } else {
    error = std::string("書き込めませんでした (could not write the file: ") + reason + ")";
  }
  return false;
}

// Whether OUT may be written for the file read from IN: it is not another
// name of IN, and it is a name that does not exist yet or an ordinary file
// (OUT is replaced by renaming a new file over it: a device, a pipe, a
// socket, a directory or a symbolic link is left as it is).
bool outAllowed(const std::string& in, const HostFile& file, const std::string& outName, std::ostream& err) {
  std::string shownOut = showHostText(outName);
  struct stat st {};
  if (::stat(outName.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode) {
    err << shownOut << ": " << in
        << " と同じファイルです。元のファイルには書き込みません (OUT is another name of IN; the original is never "
           "overwritten)\n";
    return false;
  }
  struct stat own {};
  if (::lstat(outName.c_str(), &own) == 0 && !S_ISREG(own.st_mode)) {
    err << shownOut << ": " << kindOfSpecial(own.st_mode) << "。書き込みません (left untouched; name an ordinary file)\n";
    return false;
  }
  return true;
}

// Checks one collection file; false when it does not pass.
bool checkFile(const std::string& path, std::ostream& out, std::ostream& err) {
  HostFile file;
  std::string error;
  if (!readHostFile(path.c_str(), file, error)) {
    err << showHostText(path) << ": " << error << '\n';
    return false;
  }
  collection::CheckResult result = collection::checkCollection(file.bytes);
  out << collection::formatCheck(path, result);
  return result.passes();
}

// A genre folder: every collection file the chooser lists there is checked,
// in the chooser's order, and every file meant for a collection that it
// skips is named with the reason. False when any file fails or is skipped,
// or the folder holds no collection.
bool checkFolder(const std::string& folder, std::ostream& out, std::ostream& err) {
  std::string shownFolder = showHostText(folder);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    err << shownFolder << ": " << systemError(errno) << '\n';
    return false;
  }
  struct Listed {
    std::string key, dosName, hostName;
  };
  std::vector<Listed> listed;
  std::vector<std::pair<std::string, NameVerdict>> skipped;
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    std::string hostName = entry->d_name;
    if (!collection::meantForCollection(hostName)) continue;
    std::string dosName;
    NameVerdict verdict = judgeHostName(hostName, dosName);
    struct stat st {};
    if (verdict.listable()) {
      if (::stat((prefix + hostName).c_str(), &st) != 0) {
        verdict = {"リンク先がありません", "a symbolic link that leads nowhere"};
      } else if (S_ISDIR(st.st_mode)) {
        verdict = {"フォルダです", "a folder, not a file"};
      } else if (!S_ISREG(st.st_mode)) {
        verdict = {"普通のファイルではありません", "not an ordinary file"};
      }
    }
    if (verdict.listable()) {
      listed.push_back({dos::foldCase(dosName), dosName, hostName});
    } else {
      skipped.emplace_back(hostName, verdict);
    }
  }
  ::closedir(dir);
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.key != b.key ? a.key < b.key : a.dosName < b.dosName;
  });
  std::sort(skipped.begin(), skipped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool passes = !listed.empty() && skipped.empty();
  for (const Listed& l : listed) passes = checkFile(prefix + l.hostName, out, err) && passes;
  for (const auto& [hostName, verdict] : skipped) {
    out << showHostText(prefix + hostName) << ": 選択画面に出ません。" << verdict.japanese
        << " (the chooser skips it: " << verdict.english << ")\n";
  }
  out << shownFolder << ": 選択画面に出る問題集 " << listed.size() << " 個、出ないファイル " << skipped.size()
      << " 個 (the chooser lists " << listed.size() << (listed.size() == 1 ? " collection" : " collections")
      << " here and skips " << skipped.size() << (skipped.size() == 1 ? " file" : " files") << ")\n";
  if (listed.empty()) {
    out << shownFolder
        << ": 問題集がないので、選択画面は「問題集がありません。」と出します (no collection file here, *.VEX or "
           "another extension beginning with VE: the chooser would say there is none)\n";
    struct stat st {};
    if (::stat((prefix + "VEX.DAT").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      out << shownFolder << ": ゲームが使う VEX.DAT を調べるには (to check the game's VEX.DAT): vexc --check "
          << showHostText(prefix + "VEX.DAT") << '\n';
    }
  }
  return passes;
}

int check(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 3) {
    err << "使い方 (usage): vexc --check FILE...\n";
    return 1;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    std::string path = argv[i];
    struct stat st {};
    bool passes = !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? checkFolder(path, out, err)
                                                                                           : checkFile(path, out, err);
    if (!passes) status = 1;
  }
  return status;
}

// The note for an OUT the chooser does not list.
void noteNotListed(const std::string& shownOut, std::ostream& out) {
  out << shownOut
      << ": 注意 (note): 拡張子が .VE で始まらないので、選択画面には出ません (the chooser lists only files "
         "whose extension begins with VE, such as .VEX)\n";
}

// Findings, one a line: "IN:ROW: text".
void listFindings(const std::string& in, const std::vector<collection::Finding>& findings, std::ostream& out) {
  for (const collection::Finding& f : findings) {
    out << in;
    if (f.line > 0) out << ':' << f.line;
    out << ": ";
    if (f.severity == collection::Severity::Note) out << "注意 (note): ";
    out << f.text << '\n';
  }
}

// The name of the n-th collection of a source written to outName: its base
// name with n at its end, within the 8 bytes of a DOS name.
std::string numberedOut(const std::string& outName, int n) {
  std::string base = baseNameOf(outName);
  std::size_t dot = base.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : base.substr(dot);
  std::string dosBase;
  std::string hostBase;
  if (!dos::fromHostName(base.substr(0, dot), dosBase) ||
      !dos::toHostName(collection::numberedName(dosBase, n, 8), hostBase))
    return std::string();
  std::string folder = outName.substr(0, outName.size() - base.size());
  return folder + hostBase + extension;
}

struct ConvertFiles {
  const std::string& inName;
  const HostFile& file;
  const std::string& outName;
  OutName kind;
};

// `vexc --convert` of spreadsheet rows, Aiken or GIFT: every collection of
// 25 questions written (OUT, then OUT with 2, 3, ... at the end of its name)
// and checked as --check checks it. 1 when a question was left out.
int convertQuestions(const ConvertFiles& files, const collection::Import& imported, std::ostream& out,
                     std::ostream& err) {
  std::string in = showHostText(files.inName);
  std::string source = collection::describeSource(imported.format, imported.coding);
  listFindings(in, imported.findings, out);
  if (imported.collections.empty()) {
    out << in << ": " << source << " から 変換できませんでした。" << showHostText(files.outName)
        << " は書いていません (not converted; " << showHostText(files.outName) << " was not written)\n";
    return 1;
  }
  std::vector<std::string> names{files.outName};
  for (std::size_t i = 1; i < imported.collections.size(); ++i) {
    std::string name = numberedOut(files.outName, static_cast<int>(i) + 1);
    if (name.empty() || name == files.inName || judgeOutName(baseNameOf(name)) == OutName::NotDos) {
      err << showHostText(files.outName) << ": " << i + 1
          << " こめの 問題集の 名前が つくれません (no name for collection " << i + 1 << ")\n";
      return 1;
    }
    if (!outAllowed(in, files.file, name, err)) return 1;
    names.push_back(name);
  }
  const bool rows = imported.format == collection::QuestionFormat::Spreadsheet ||
                    imported.format == collection::QuestionFormat::Tabs;
  bool passes = imported.errors == 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const collection::ImportedCollection& c = imported.collections[i];
    std::string shownName = showHostText(names[i]);
    std::string error;
    if (!writeReplacing(names[i], c.bytes, error)) {
      err << shownName << ": " << error << '\n';
      return 1;
    }
    out << in << " → " << shownName << ": " << source << " の " << c.firstLine << "〜" << c.lastLine << " 行目から "
        << c.questions << " 問 (" << c.questions << (c.questions == 1 ? " question" : " questions") << " from "
        << (rows ? "rows " : "lines ") << c.firstLine << "-" << c.lastLine << ", in Shift-JIS with CR LF)\n";
    if (files.kind == OutName::NotListed) noteNotListed(shownName, out);
    collection::CheckResult written = collection::checkCollection(c.bytes);
    out << collection::formatCheck(names[i], written);
    passes = written.passes() && passes;
  }
  if (imported.errors > 0) {
    out << in << ": エラー " << imported.errors << " 件。その 問題は 入れていません (" << imported.errors
        << (imported.errors == 1 ? " error" : " errors") << ": what it names was left out)\n";
  }
  return passes ? 0 : 1;
}

int convert(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc != 4) {
    err << "使い方 (usage): vexc --convert IN OUT\n";
    return 1;
  }
  std::string inName = argv[2];
  std::string outName = argv[3];
  std::string in = showHostText(inName);
  std::string shownOut = showHostText(outName);
  if (outName.empty()) {
    err << "使い方 (usage): vexc --convert IN OUT\n";
    return 1;
  }
  if (inName == outName) {
    err << in << ": 元のファイルには書き込みません (OUT is IN itself; the original is never overwritten)\n";
    return 1;
  }
  HostFile file;
  std::string error;
  if (!readHostFile(inName.c_str(), file, error)) {
    err << in << ": " << error << '\n';
    return 1;
  }
  if (!outAllowed(in, file, outName, err)) return 1;
  OutName kind = judgeOutName(baseNameOf(outName));
  if (kind == OutName::NotDos) {
    err << shownOut
        << ": DOS の名前ではないので、選択画面に出ません。8 バイト (全角 4 文字) までの名前と .VEX にしてください "
           "(not a DOS 8.3 name, so the chooser would never list it: use up to 8 bytes, a dot and the "
           "extension VEX, such as DOUBUTSU.VEX; or VEX.DAT for the game itself)\n";
    return 1;
  }
  std::string inBase = baseNameOf(inName);
  collection::Import imported =
      collection::importQuestions(file.bytes, inBase, inBase.substr(0, inBase.rfind('.')));
  if (imported.read && imported.format != collection::QuestionFormat::Collection)
    return convertQuestions({inName, file, outName, kind}, imported, out, err);
  collection::ConvertResult result = collection::convertCollection(file.bytes);
  if (!result.ok) {
    for (const collection::Refusal& r : result.refusals) {
      out << in;
      if (r.line > 0) out << ':' << r.line;
      out << ": " << r.text << '\n';
    }
    if (static_cast<std::size_t>(result.refusalCount) > result.refusals.size())
      out << in << ": ほかに " << result.refusalCount - static_cast<int>(result.refusals.size()) << " 件あります ("
          << result.refusalCount - static_cast<int>(result.refusals.size()) << " more not shown)\n";
    out << in << ": 変換できませんでした。" << shownOut << " は書いていません (not converted; " << shownOut
        << " was not written)\n";
    return 1;
  }
  if (!writeReplacing(outName, result.bytes, error)) {
    err << shownOut << ": " << error << '\n';
    return 1;
  }
  std::string_view from = collection::encodingName(result.from);
  out << in << " → " << shownOut << ": " << from << " から変換しました (converted from " << from << ": "
      << result.lines << (result.lines == 1 ? " line" : " lines") << " in Shift-JIS with CR LF)\n";
  if (kind == OutName::NotListed) noteNotListed(shownOut, out);
  // The written file is checked as --check checks it: the same findings,
  // the same words and the same exit status.
  collection::CheckResult written = collection::checkCollection(result.bytes);
  out << collection::formatCheck(outName, written);
  return written.passes() ? 0 : 1;
}

// The collection IN of `vexc --export` and `vexc --worksheet`, read and
// checked, and OUT allowed; false (and said) when either is not.
bool readForOut(int argc, char** argv, const char* usage, HostFile& file, collection::CheckResult& result,
                std::ostream& out, std::ostream& err) {
  if (argc != 4 || std::string_view(argv[3]).empty()) {
    err << "使い方 (usage): " << usage << '\n';
    return false;
  }
  std::string inName = argv[2];
  std::string in = showHostText(inName);
  if (inName == argv[3]) {
    err << in << ": 元のファイルには書き込みません (OUT is IN itself; the original is never overwritten)\n";
    return false;
  }
  std::string error;
  if (!readHostFile(inName.c_str(), file, error)) {
    err << in << ": " << error << '\n';
    return false;
  }
  if (!outAllowed(in, file, argv[3], err)) return false;
  result = collection::checkCollection(file.bytes);
  if (!result.passes()) out << collection::formatCheck(inName, result);
  if (!result.checked) {
    err << in << ": 問題集では ありません。vexc --convert で 変換してください (not a collection file; convert it "
        << "first with: vexc --convert IN OUT)\n";
    return false;
  }
  return true;
}

// `vexc --export COLLECTION OUT`: the collection as spreadsheet rows, the
// template's columns; tab-separated when OUT ends in .tsv, else CSV.
int exportRows(int argc, char** argv, std::ostream& out, std::ostream& err) {
  HostFile file;
  collection::CheckResult result;
  if (!readForOut(argc, argv, "vexc --export COLLECTION.VEX OUT.csv", file, result, out, err)) return 1;
  std::string outName = argv[3];
  bool tabs = outName.size() >= 4 && dos::foldCase(outName.substr(outName.size() - 4)) == ".TSV";
  std::string rows = collection::spreadsheetRows(result, tabs ? '\t' : ',');
  std::string error;
  if (!writeReplacing(outName, rows, error)) {
    err << showHostText(outName) << ": " << error << '\n';
    return 1;
  }
  int count = static_cast<int>(std::count(rows.begin(), rows.end(), '\n')) - 1;
  out << showHostText(argv[2]) << " → " << showHostText(outName) << ": " << count << " 問 ("
      << count << (count == 1 ? " row" : " rows") << " after the header row, "
      << (tabs ? "tab-separated UTF-8" : "CSV in UTF-8 with a byte order mark") << ")\n";
  return result.passes() ? 0 : 1;
}

// `vexc --worksheet COLLECTION OUT.pdf`: the collection as a paper quiz.
int worksheet(int argc, char** argv, std::ostream& out, std::ostream& err, PdfDrawing drawPdf) {
  HostFile file;
  collection::CheckResult result;
  if (!readForOut(argc, argv, "vexc --worksheet COLLECTION.VEX OUT.pdf", file, result, out, err)) return 1;
  std::string outName = argv[3];
  collection::Worksheet sheet(result);
  if (sheet.questions() == 0) {
    err << showHostText(argv[2]) << ": 出題する 問題が ありません (the collection asks no question)\n";
    return 1;
  }
  std::string reason = "PDF を作れません (this program draws no PDF)";
  if (drawPdf == nullptr ||
      !drawPdf(sheet.pageText(), collection::Worksheet::kColumns, collection::Worksheet::kSheetLines, outName, reason)) {
    err << showHostText(outName) << ": " << reason << '\n';
    return 1;
  }
  std::size_t sheets = sheet.sheets().size();
  out << showHostText(argv[2]) << " → " << showHostText(outName) << ": " << sheet.questions() << " 問、" << sheets
      << " まい。こたえは " << sheet.keySheet() + 1 << " まいめ (" << sheet.questions()
      << (sheet.questions() == 1 ? " question" : " questions") << " on " << sheets << " B5 sheets, the answer key on sheet "
      << sheet.keySheet() + 1 << ")\n";
  return result.passes() ? 0 : 1;
}

}  // namespace

int runCollectionTool(int argc, char** argv, bool& handled, std::ostream& out, std::ostream& err, PdfDrawing drawPdf) {
  handled = false;
  if (argc < 2 || argv[1] == nullptr) return 0;
  std::string_view option = argv[1];
  if (option == "--check") {
    handled = true;
    return check(argc, argv, out, err);
  }
  if (option == "--convert") {
    handled = true;
    return convert(argc, argv, out, err);
  }
  if (option == "--export") {
    handled = true;
    return exportRows(argc, argv, out, err);
  }
  if (option == "--worksheet") {
    handled = true;
    return worksheet(argc, argv, out, err, drawPdf);
  }
  return 0;
}

}  // namespace kesimo
