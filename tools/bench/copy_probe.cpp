// Copies a file as the chooser copies a collection to VEX.DAT (Files::copyFile:
// whole or not at all, synced, the source's date kept), in the current
// folder: kesimo_bench_copy SOURCE DESTINATION (DOS names). Prints the
// copy's message and exits 1 when it failed.
#include <cstdio>

#include "dos/console.h"
#include "host/terminal/host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE DESTINATION\n", argv[0]);
    return 2;
  }
  kesimo::HostSession host(1, argv);
  kesimo::Console console(host.platform(), "");
  console.files.copyFile(argv[1], argv[2]);
  if (console.files.fileErrorText().empty()) return 0;
  std::fprintf(stderr, "%s\n", console.files.fileErrorText().str().c_str());
  return 1;
}
