// kesimo-screen: reads the programs' screen bytes (Shift-JIS with ANSI
// escape sequences, as the game writes them in pipe mode) on standard input
// and prints the 25 rows that an 80 x 25 console shows for them, in UTF-8,
// one row a line. The web edition's page is compared with it in tests.
#include <cstdio>
#include <string>

#include "dos/screen_model.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: kesimo-screen < SCREEN-BYTES\n");
    return 2;
  }
  kesimo::ScreenModel screen;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) screen.write(std::string_view(buffer, n));
  std::string text = screen.text();
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
