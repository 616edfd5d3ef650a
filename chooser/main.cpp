// VEXC: lists the question collections of a directory, lets the player pick
// one and copies it to VEX.DAT for the game.
#include "chooser/chooser.h"
#include "chooser/collection_tool.h"
#include "console/host.h"

int main(int argc, char** argv) {
  bool handled = false;
  int rc = kesimo::runCollectionTool(argc, argv, handled);
  if (handled) return rc;
  kesimo::HostSession host(argc, argv);
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Chooser chooser(console);
  return kesimo::runMainSequence(console.terminal, [&] { chooser.chooserMain(); });
}
