// The printer of the Linux host. The programs write a page as a stream of
// bytes ending in a form feed (12); each page becomes one print job on the
// destination named by KESIMO_PRINTER:
//   a path        the page is appended to that file;
//   a path ending in ".pdf" (any case)  the page is drawn as a PDF that
//                 replaces the file (pdf_printer.h);
//   "|command"    the page is piped to /bin/sh -c command (its output goes
//                 to /dev/null so the screen stays clean; it is given 5 s
//                 after the page to finish, then it is killed);
//   unset/empty   the file PRN.TXT in the current directory.
// A file is opened without blocking (a FIFO without a reader is refused at
// once) and written with the same bounded wait as a command. A page that the
// destination does not take whole (it cannot be opened or written, the
// command fails or does not finish) is dropped and reported as one line
// naming the destination and the reason; the program goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kesimo {

// One destination that takes whole pages: opened when a page starts, given
// the page's bytes (the form feed included), closed when it ends.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // False when the destination cannot take a page now.
  virtual bool openPage() = 0;
  virtual void writePage(std::string_view bytes) = 0;
  virtual void closePage() = 0;
  // Why the page being printed, or the last one, was not taken whole; empty
  // while it was. Cleared when a page is opened.
  const std::string& failure() const { return failure_; }

 protected:
  // Keeps the first reason of a page.
  void fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
  }
  std::string failure_;
};

// Appends each page to a file.
class FilePrinter final : public PrinterDevice {
 public:
  explicit FilePrinter(std::string path, int finishMilliseconds = 5000)
      : path_(std::move(path)), finishMilliseconds_(finishMilliseconds) {}
  ~FilePrinter() override;
  bool openPage() override;
  void writePage(std::string_view bytes) override;
  void closePage() override;

 private:
  std::string path_;
  int finishMilliseconds_;
  int fd_ = -1;
};

// Pipes each page to a shell command, or to a program run without a shell.
class CommandPrinter final : public PrinterDevice {
 public:
  explicit CommandPrinter(std::string command, int finishMilliseconds = 5000)
      : program_("/bin/sh"), arguments_{"sh", "-c", std::move(command)}, finishMilliseconds_(finishMilliseconds) {}
  // program: the executable's path; arguments: its words, the first its name.
  CommandPrinter(std::string program, std::vector<std::string> arguments, int finishMilliseconds)
      : program_(std::move(program)), arguments_(std::move(arguments)), finishMilliseconds_(finishMilliseconds) {}
  ~CommandPrinter() override;
  bool openPage() override;
  void writePage(std::string_view bytes) override;
  void closePage() override;
  // Whether the last page was taken whole and the command ended with 0.
  bool lastPageSucceeded() const { return lastPageSucceeded_; }

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  int finishMilliseconds_;
  bool lastPageSucceeded_ = false;
  bool writeBroken_ = false;
  bool writeTimedOut_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
};

// The destination a KESIMO_PRINTER value names (nullptr: the default).
std::unique_ptr<PrinterDevice> makePrinterDevice(const char* destination);
// The destination's name as the user knows it: the value, or PRN.TXT.
std::string printerDestinationName(const char* destination);

// The line that reports a page the destination did not take (UTF-8):
// "印刷できません: PRN.TXT: 書きこみが許可されていません (Permission denied)":
// the reason in Japanese where one is known, then the system's own words.
// A destination's name that would not leave the line within one screen line
// (79 columns) is cut to what fits beside the whole reason, but to no less
// than 8 columns, and "..." follows it.
std::string printerFailureLine(std::string_view destination, std::string_view reason);
// A failure line as Shift-JIS screen bytes for row 25: characters without a
// Shift-JIS form as "?", made displayable, cut to 79 columns so that the row
// never wraps.
std::string printerLineForScreen(std::string_view utf8Line);

// Cuts the printer byte stream into pages for a device.
class PrinterPort {
 public:
  // Called with the failure line of every page the device did not take.
  using FailureHandler = std::function<void(const std::string& line)>;

  explicit PrinterPort(std::unique_ptr<PrinterDevice> device, std::string destination = "PRN.TXT")
      : device_(std::move(device)), destination_(std::move(destination)) {}
  ~PrinterPort() { endOfRun(); }
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  void write(std::string_view bytes);
  // Closes a page that is still open when the program ends.
  void endOfRun();
  void onFailure(FailureHandler handler) { onFailure_ = std::move(handler); }

 private:
  enum class Page { None, Open, Dropped };
  void reportFailure();

  std::unique_ptr<PrinterDevice> device_;
  std::string destination_;
  FailureHandler onFailure_;
  Page page_ = Page::None;
};

}  // namespace kesimo
