/*
 * Wires the game to a console that must outlive it.
 */
#include "game/game.h"

namespace kesimo {

Game::Game(Console& c) : console(c), term(c.terminal), in(c.input), files(c.files), printer(c.printer), pauses_(c.terminal, c.input) {}

}  // namespace kesimo
