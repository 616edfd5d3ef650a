// A small program on the real host session for the terminal tests: it draws
// a few test screens and echoes the keys and mouse reports it receives as
// text, one per line, until q is pressed.
//
//   console_probe keys            echo keys
//   console_probe mouse           mouse on, echo mouse reads and keys
//   console_probe screen          draw the conversion test screen, then echo keys
//   console_probe print           print one page and half of another, then echo keys
//   console_probe run WORDS...    run a program, show its result, then echo keys
//   console_probe fatal           end through fatalError
//   console_probe abort           echo keys, abort() on a
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/console.h"
#include "host/terminal/host.h"

namespace {

using namespace kesimo;

std::string hex(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFF);
  return buf;
}

void echo(Console& c, bool abortOnA) {
  Terminal& t = c.terminal;
  Input& in = c.input;
  t.writeText("READY");
  t.newLine();
  int lastY = -1, lastX = -1, lastButtons = -1;
  while (true) {
    if (in.mouseInitialised()) {
      in.mouseRead();
      if (in.mouseY() != lastY || in.mouseX() != lastX || in.mouseButtons() != lastButtons) {
        lastY = in.mouseY();
        lastX = in.mouseX();
        lastButtons = in.mouseButtons();
        t.writeText("mouse y=" + std::to_string(lastY) + " x=" + std::to_string(lastX) +
                    " b=" + std::to_string(lastButtons));
        t.newLine();
      }
    }
    if (!in.keyAvailable()) continue;
    KeyCode k = in.lastKey();
    if (k == 'q') {
      if (in.mouseInitialised()) in.mouseEnd();
      return;
    }
    if (abortOnA && k == 'a') {
      t.flush();
      std::abort();
    }
    std::string line = "key ";
    if (k == keys::Esc) {
      in.translateKey();
      line = "esc ";
      k = in.lastKey();
    }
    t.writeText(line + hex(k));
    t.newLine();
  }
}

void conversionScreen(Terminal& t) {
  t.writeText("garbage");
  t.clearScreen();
  t.writeText("HOME");
  t.moveCursor(3, 1);
  t.writeText("◆◇◇◆X"_sj);
  t.moveCursor(4, 1);
  for (std::uint16_t code : {0x87E9, 0x87EA, 0x86BF, 0x86C3, 0x86C0}) t.writeChar(code);
  t.writeText("|");
  t.moveCursor(5, 1);
  t.writeText("ゴール森ｱ"_sj);
  t.writeText("|");
  t.moveCursor(6, 1);
  t.writeText("\x1b\x88\x1b\x8a\x1b\x8c\x1b\x8e|");
  t.moveCursor(7, 1);
}

}  // namespace

int main(int argc, char** argv) {
  HostSession host(argc, argv);
  Console console(host.platform(), host.commandLine());
  Terminal& t = console.terminal;
  return runMainSequence(t, [&] {
    std::string mode = t.nextToken();
    if (mode == "mouse") {
      console.input.mouseInit();
    } else if (mode == "screen") {
      conversionScreen(t);
    } else if (mode == "print") {
      console.printer.printerWrite("page one");
      console.printer.printerNewLine();
      console.printer.printerChar(12);
      console.printer.printerWrite("page two");
    } else if (mode == "run") {
      std::vector<std::string> words;
      for (std::string w = t.nextToken(); !w.empty(); w = t.nextToken()) words.push_back(w);
      t.flush();
      int result = host.platform().runProgram(words);
      t.writeText("ran " + std::to_string(result));
      t.newLine();
    } else if (mode == "fatal") {
      t.fatalError("boom");
    }
    echo(console, mode == "abort");
  });
}
