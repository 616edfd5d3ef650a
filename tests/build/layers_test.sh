#!/usr/bin/env bash
# The layering check: the tree as it is passes; a copy of it with one include
# against cmake/layers.txt planted fails and names the file and the include.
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
programs/web/kesimo_web.cpp   host/terminal/host.h        fails
print/pdf/page_drawing.cpp    host/terminal/host.h        fails
print/pdf/page_drawing.cpp    dos/file_replacement.h      passes
game/walk.cpp                 collection/collection_reading.h passes
programs/kesimo_main.cpp      host/terminal/host.h        passes
host/thing.cpp                text/text.h                 fails
CASES

[ $failures -eq 0 ] && echo "layers: all cases passed"
exit $((failures > 0))
