#!/usr/bin/env bash
# The layers: the check of the tree passes; a copy of it with one include,
# link, folder or row against cmake/layers.txt planted fails the check and
# names the file; an include against the table fails the build.
#   layers_test.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! out=$("$src/tools/check-layers.sh" "$src" 2>&1); then
  fail "the tree breaks its layers:"; echo "$out" >&2
fi

# Each case: the file the include is planted in, the include, and whether
# the check takes it.
while read -r file include verdict; do
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$src" && cp -r cmake $(grep -E '^[a-z]' cmake/layers.txt | awk '{ print $1 }' | sed 's#/.*##' | sort -u) "$work/tree/")
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >> "$work/tree/$file"
  out=$("$src/tools/check-layers.sh" "$work/tree" 2>&1); rc=$?
  case $verdict in
    passes) [ $rc -eq 0 ] || fail "$file including $include was refused: $out" ;;
    fails)
      [ $rc -eq 1 ] || fail "$file including $include: exit $rc, not 1"
      case $out in *"$file"*) ;; *) fail "$file including $include: not named in: $out" ;; esac ;;
  esac
done <<'CASES'
text/text.h                   dos/terminal.h              fails
dos/files.cpp                 game/game.h                 fails
game/walk.cpp                 host/terminal/host.h        fails
collection/collection_tool.h  chooser/chooser.h           fails
programs/browser/kesimo_web.cpp   host/terminal/host.h        fails
print/pdf/page_drawing.cpp    host/terminal/host.h        fails
print/pdf/page_drawing.cpp    dos/file_replacement.h      passes
game/walk.cpp                 collection/collection_reading.h passes
programs/kesimo_main.cpp      host/terminal/host.h        passes
host/thing.cpp                text/text.h                 fails
CASES

# What the build cannot see: each case plants lines (\\n between them) in
# one file of a fresh copy and expects the check to fail naming that file.
while IFS='|' read -r file line; do
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$src" && cp -r cmake CMakeLists.txt $(grep -E '^[a-z]' cmake/layers.txt | awk '{ print $1 }' | sed 's#/.*##' | sort -u) "$work/tree/")
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '%b\n' "$line" >> "$work/tree/$file"
  out=$("$src/tools/check-layers.sh" "$work/tree" 2>&1); rc=$?
  [ $rc -eq 1 ] || fail "$file with '$line': exit $rc, not 1"
  case $out in *"$file"*) ;; *) fail "$file with '$line': not named in: $out" ;; esac
done <<'CASES'
dos/files.cpp|#include <game/game.h>
collection/genre_config.cpp|#include <text/text.h>
newfolder/thing.cpp|#include "text/text.h"
CMakeLists.txt|target_link_libraries(kesimo_collection PUBLIC kesimo_game)
CMakeLists.txt|target_link_libraries(kesimo_host_browser\n  PRIVATE kesimo_game)
cmake/layers.txt|early    later\nlater    text
CASES

# The build keeps the layers itself: in a copy of the tree, a folder's
# library with an include of a folder its row does not name (in quotes or in
# angle brackets) fails to compile, because its include path holds only the
# folders of its row. Each case builds just the one object (with Ninja) or
# library.
rm -rf "$work/tree" && mkdir -p "$work/tree"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | grep -zv '^tests/\|^samples\|^page/\|^man/\|^docs/' |
     xargs -0 cp --parents -t "$work/tree" 2>/dev/null)
else
  (cd "$src" && cp -r CMakeLists.txt cmake tools $(grep -E '^[a-z]' cmake/layers.txt | awk '{ print $1 }' | sed 's#/.*##' | sort -u) "$work/tree/")
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if ! out=$(cmake -S "$work/tree" -B "$work/build" "${generator[@]}" -DKESIMO_PDF=OFF -DKESIMO_TESTS=OFF 2>&1); then
  fail "the copy does not configure:"; echo "$out" >&2; exit 1
fi

objectOf() { [ ${#generator[@]} -gt 0 ] && echo "CMakeFiles/$2.dir/$1.o" || echo "$2"; }
# The copy as it is builds (so what fails below fails on the planted line).
if ! out=$(cmake --build "$work/build" -j 4 --target "$(objectOf collection/genre_config.cpp kesimo_collection)" 2>&1); then
  fail "the copy does not build:"; echo "$out" >&2
fi

# Each case: the file the include is planted in, its library, the include.
while read -r file library include; do
  cp "$src/$file" "$work/tree/$file"
  printf '#include %s\n' "$include" >> "$work/tree/$file"
  if out=$(cmake --build "$work/build" -j 4 --target "$(objectOf "$file" "$library")" 2>&1); then
    fail "$library built with $include in $file"
  else
    bare=${include:1:${#include}-2}
    case $out in *"$bare"*) ;; *) fail "$library with $include in $file failed, but not on it: $out" ;; esac
  fi
  cp "$src/$file" "$work/tree/$file"
done <<'CASES'
collection/genre_config.cpp  kesimo_collection  "game/game.h"
dos/options.cpp              kesimo_dos         <game/game.h>
game/tiles.cpp               kesimo_game        "chooser/chooser.h"
host/browser/web_keys.cpp    kesimo_host_browser "host/terminal/input_decoder.h"
CASES

[ $failures -eq 0 ] && echo "layers: all cases passed"
exit $((failures > 0))
