// VEXC: lists the question collections of a directory, lets the player pick
// one and copies it to VEX.DAT for the game.
#include "chooser/chooser.h"
#include "collection/collection_tool.h"
#include "chooser/usage.h"
#include "host/terminal/host.h"
#include "host/terminal/locale_text.h"
#include "print/pdf_printer.h"

namespace {

// `vexc --worksheet` draws its sheets as the game's printed pages are drawn.
bool drawWorksheet(std::string_view page, int columns, int lines, const std::string& path, std::string& reason) {
  return kesimo::renderPagePdf(page, path, reason, kesimo::SheetGrid{columns, lines});
}

}  // namespace

int main(int argc, char** argv) {
  // The collection tool, --help, --version and an unknown --word are
  // answered as a plain command, in the locale's character set, before the
  // terminal is touched.
  {
    kesimo::LocaleText text;
    bool handled = false;
    int rc = kesimo::runCollectionTool(argc, argv, handled, text.out(), text.err(), drawWorksheet);
    if (handled) return text.finish(rc, kesimo::chooserProgramInfo().name);
    if (kesimo::answerInfoRequest(argc, argv, kesimo::chooserProgramInfo(), text.out(), text.err(), rc)) return rc;
  }
  kesimo::HostSession host(argc, argv);
  // Esc or Ctrl-C at the notice of a too small window.
  if (host.quitBeforeStart()) return host.exitCodeBeforeStart();
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Chooser chooser(console);
  return kesimo::runMainSequence(console.terminal, [&] { chooser.chooserMain(); });
}
