// VEXC: lists the question collections of a directory, lets the player pick
// one and copies it to VEX.DAT for the game.
#include "chooser/chooser.h"
#include "console/host.h"

int main(int argc, char** argv) {
  kesimo::HostSession host(argc, argv);
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Chooser chooser(console);
  return kesimo::runMainSequence(console.terminal, [&] { chooser.chooserMain(); });
}
