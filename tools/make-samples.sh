#!/usr/bin/env bash
# Builds the play folder samples/ from the UTF-8 masters in samples-src/:
#   samples-src/<GENRE>/<name>.txt  ->  samples/<GENRE>/<name>.VEX
#   samples-src/VEX.CFG.txt         ->  samples/VEX.CFG
# and copies the first collection to samples/VEX.DAT, the collection the game
# plays before anything else has been chosen.
#
#   tools/make-samples.sh [VEXC]            write samples/
#   tools/make-samples.sh --check [VEXC]    build the same in a scratch folder and
#                                           fail unless samples/ holds exactly that
#
# VEXC is the built chooser (default: build/vexc, built first with `make`).
# Each collection is converted with `vexc --convert` (Shift-JIS, CR LF, no
# Ctrl-Z; characters Shift-JIS cannot hold are refused) and then checked with
# `vexc --check`, which reads it the way the game loads VEX.DAT. A sample
# must pass with no error and no note (no question that is never asked, no
# text after the last record, ...). Any failure stops the script and leaves
# samples/ untouched. The masters of samples-src/SANSU are written by
# tools/make-arithmetic.py.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/samples-src
out=$root/samples
first=SANSU/たしざん

check_only=0
if [ "${1:-}" = "--check" ]; then
  check_only=1
  shift
fi
vexc=${1:-}
if [ -z "$vexc" ]; then
  make -C "$root" --no-print-directory all >&2
  vexc=$root/build/vexc
fi
if [ ! -x "$vexc" ]; then
  echo "make-samples: $vexc: no such program (give the built vexc)" >&2
  exit 1
fi

# Converts one UTF-8 master into a collection file and checks it.
make_collection() {
  local master=$1 target=$2 report
  if LC_ALL=C grep -q $'\r' "$master"; then
    echo "make-samples: $master: carriage return in master (use LF only)" >&2
    return 1
  fi
  if ! report=$("$vexc" --convert "$master" "$target" 2>&1); then
    printf '%s\n' "$report" >&2
    echo "make-samples: $master: refused by vexc --convert (not converted, or the result fails the check)" >&2
    return 1
  fi
  if ! report=$("$vexc" --check "$target" 2>&1) || grep -q '(note)' <<<"$report"; then
    printf '%s\n' "$report" >&2
    echo "make-samples: $master: fails vexc --check" >&2
    return 1
  fi
}

# Written beside samples/ (so that it replaces it in one rename), or in the
# system's scratch space when only checking.
if [ "$check_only" = 1 ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kesimo-samples.XXXXXX")
else
  work=$(mktemp -d "$root/.samples.XXXXXX")
fi
trap 'rm -rf "$work"' EXIT

count=0
for dir in "$src"/*/; do
  genre=$(basename "$dir")
  mkdir -p "$work/$genre"
  for master in "$dir"*.txt; do
    [ -e "$master" ] || continue
    make_collection "$master" "$work/$genre/$(basename "$master" .txt).VEX"
    count=$((count + 1))
  done
done

# VEX.CFG is no collection: the same conversion, done by iconv.
if ! iconv -f UTF-8 -t CP932 "$src/VEX.CFG.txt" | LC_ALL=C sed 's/$/\r/' > "$work/VEX.CFG"; then
  echo "make-samples: VEX.CFG.txt: not convertible to Shift-JIS" >&2
  exit 1
fi
cp "$work/$first.VEX" "$work/VEX.DAT"

if [ "$check_only" = 1 ]; then
  if ! diff -r "$work" "$out" >&2; then
    echo "make-samples: samples/ is not what samples-src/ makes: run tools/make-samples.sh" >&2
    exit 1
  fi
  echo "make-samples: $count collections pass vexc --check, samples/ is up to date"
  exit 0
fi

rm -rf "$out"
mv "$work" "$out"
chmod 755 "$out"
trap - EXIT
echo "make-samples: wrote $count collections to samples/"
