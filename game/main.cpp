// KESIMO: a quiz walk through the wood for children.
#include "console/console.h"
#include "console/host.h"
#include "game/game.h"

int main(int argc, char** argv) {
  kesimo::HostSession host(argc, argv);
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Game game(console);
  return kesimo::runMainSequence(console.terminal, [&] { game.gameMain(); });
}
