/*
 * Ties a chooser to its console.
 */
#include "chooser/chooser.h"

namespace kesimo {

// The console must outlive these references.
Chooser::Chooser(Console& console)
    : console(console), term(console.terminal), in(console.input), files(console.files), pauses_(console.terminal, console.input) {}

}  // namespace kesimo
