// kesimo-pdf [--grid COLUMNS LINES] PATH: reads one printed page on standard
// input and draws it as the PDF at PATH. The game starts it for every page
// printed to a .pdf file; `vexc --worksheet` for a worksheet, on its grid.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "print/pdf/page_drawing.h"

int main(int argc, char** argv) {
  kesimo::SheetGrid grid;
  if (argc == 5 && std::string(argv[1]) == "--grid") {
    grid.columns = std::atoi(argv[2]);
    grid.lines = std::atoi(argv[3]);
    argv += 3;
    argc -= 3;
  }
  if (argc != 2 || grid.columns < 8 || grid.columns > 400 || grid.lines < 4 || grid.lines > 400) {
    std::fprintf(stderr, "usage: kesimo-pdf [--grid COLUMNS LINES] PATH < page\n");
    return 2;
  }
  // A page is a few kilobytes; anything beyond this is no page.
  constexpr std::size_t kLimit = 4 * 1024 * 1024;
  std::string page;
  char buffer[8192];
  while (page.size() <= kLimit) {
    ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      page.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return 1;
    }
  }
  if (page.size() > kLimit) return 1;
  return kesimo::drawPagePdf(page, argv[1], grid) ? 0 : 1;
}
