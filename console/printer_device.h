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
// A destination that cannot be opened drops the page; the program goes on.
#pragma once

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
};

// Appends each page to a file.
class FilePrinter final : public PrinterDevice {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  bool openPage() override;
  void writePage(std::string_view bytes) override;
  void closePage() override;

 private:
  std::string path_;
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
  int fd_ = -1;
  pid_t child_ = -1;
};

// The destination a KESIMO_PRINTER value names (nullptr: the default).
std::unique_ptr<PrinterDevice> makePrinterDevice(const char* destination);

// Cuts the printer byte stream into pages for a device.
class PrinterPort {
 public:
  explicit PrinterPort(std::unique_ptr<PrinterDevice> device) : device_(std::move(device)) {}
  ~PrinterPort() { endOfRun(); }
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  void write(std::string_view bytes);
  // Closes a page that is still open when the program ends.
  void endOfRun();

 private:
  enum class Page { None, Open, Dropped };
  std::unique_ptr<PrinterDevice> device_;
  Page page_ = Page::None;
};

}  // namespace kesimo
