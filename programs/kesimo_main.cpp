// KESIMO: a quiz walk through the wood for children.
#include "dos/console.h"
#include "host/terminal/host.h"
#include "host/terminal/locale_text.h"
#include "game/game.h"
#include "game/usage.h"

int main(int argc, char** argv) {
  // --help, --version and an unknown --word are answered as a plain
  // command, in the locale's character set, before the terminal is touched.
  int rc = 0;
  {
    kesimo::LocaleText text;
    if (kesimo::answerInfoRequest(argc, argv, kesimo::gameProgramInfo(), text.out(), text.err(), rc)) return rc;
  }
  kesimo::HostSession host(argc, argv);
  // Esc or Ctrl-C at the notice of a too small window.
  if (host.quitBeforeStart()) return host.exitCodeBeforeStart();
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Game game(console);
  return kesimo::runMainSequence(console.terminal, [&] { game.gameMain(); });
}
