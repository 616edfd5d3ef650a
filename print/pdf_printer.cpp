#include "print/pdf_printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kesimo {

bool isPdfDestination(std::string_view destination) {
  if (destination.size() < 4) return false;
  std::string_view ext = destination.substr(destination.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'p' && lower(ext[2]) == 'd' && lower(ext[3]) == 'f';
}

namespace {

// The drawing program, installed beside the running program.
std::string drawingProgram() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string path(self, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "kesimo-pdf";
}

constexpr char kNoDrawing[] = "PDF を作れません (cairo/pango なしでビルド)";

// Takes no page: this build cannot draw PDF.
class NoPdfPrinter final : public PrinterDevice {
 public:
  bool openPage() override {
    failure_.clear();
    fail(kNoDrawing);
    return false;
  }
  void writePage(std::string_view) override {}
  void closePage() override {}
};

}  // namespace

bool pdfRenderingAvailable() {
  std::string program = drawingProgram();
  return !program.empty() && ::access(program.c_str(), X_OK) == 0;
}

bool renderPagePdf(std::string_view page, const std::string& path) {
  std::string reason;
  return renderPagePdf(page, path, reason);
}

bool renderPagePdf(std::string_view page, const std::string& path, std::string& reason) {
  return renderPagePdf(page, path, reason, SheetGrid());
}

bool renderPagePdf(std::string_view page, const std::string& path, std::string& reason, SheetGrid grid) {
  // Drawing happens in a program of its own, so that the game and the
  // chooser do not load cairo, pango and their fonts at every start.
  if (!pdfRenderingAvailable()) {
    reason = kNoDrawing;
    return false;
  }
  // A folder that is not there is named, rather than the drawing program's
  // failure it would lead to.
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = "PDF を作れません: フォルダー " + folder + " がありません (no such folder)";
    return false;
  }
  std::string program = drawingProgram();
  std::vector<std::string> args{"kesimo-pdf"};
  if (grid.columns != SheetGrid().columns || grid.lines != SheetGrid().lines)
    args.insert(args.end(), {"--grid", std::to_string(grid.columns), std::to_string(grid.lines)});
  args.push_back(path);
  CommandPrinter drawer(program, args, 10000);
  if (drawer.openPage()) {
    drawer.writePage(page);
    drawer.closePage();
  }
  if (drawer.lastPageSucceeded()) return true;
  reason = "PDF を作れません (kesimo-pdf: " + (drawer.failure().empty() ? std::string("failed") : drawer.failure()) + ")";
  return false;
}

bool PdfPrinter::openPage() {
  page_.clear();
  failure_.clear();
  return true;
}

void PdfPrinter::closePage() {
  if (page_.empty()) return;
  // A page that cannot be drawn is dropped and reported, like a page for a
  // destination that cannot be opened; the program goes on.
  std::string reason;
  if (!renderPagePdf(page_, path_, reason)) fail(reason);
  page_.clear();
}

std::unique_ptr<PrinterDevice> makePdfPrinter(std::string path) {
  if (pdfRenderingAvailable()) return std::make_unique<PdfPrinter>(std::move(path));
  return std::make_unique<NoPdfPrinter>();
}

}  // namespace kesimo
