#!/usr/bin/env bash
# Builds the play folder samples/ from the UTF-8 masters in samples-src/:
#   samples-src/<GENRE>/<name>.txt  ->  samples/<GENRE>/<name>.VEX
#   samples-src/VEX.CFG.txt         ->  samples/VEX.CFG
# and copies the first collection to samples/VEX.DAT, the collection the game
# plays before anything else has been chosen.
#
# The files come out in Shift-JIS (CP932) with CR LF line ends and no Ctrl-Z.
# Every collection is checked on the way: the header's title and author
# lengths, 25 records of five lines, question and choice lengths in bytes,
# answers 0 to 3. Any failure stops the script and leaves samples/ untouched.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/samples-src
out=$root/samples
first=SANSU/たしざん

# Converts one UTF-8 master to Shift-JIS with CR LF.
convert() {
  local from=$1 to=$2
  if LC_ALL=C grep -q $'\r' "$from"; then
    echo "make-samples: $from: carriage return in master (use LF only)" >&2
    return 1
  fi
  if ! iconv -f UTF-8 -t CP932 "$from" > "$to.sjis"; then
    echo "make-samples: $from: not convertible to Shift-JIS" >&2
    return 1
  fi
  LC_ALL=C sed 's/$/\r/' "$to.sjis" > "$to"
  rm -f "$to.sjis"
}

# Checks a converted collection (Shift-JIS bytes, so awk runs in the C locale
# and length() counts bytes).
check_collection() {
  LC_ALL=C awk -v name="$2" '
    function fail(msg) { printf "make-samples: %s line %d: %s\n", name, NR, msg > "/dev/stderr"; bad = 1 }
    { sub(/\r$/, "") }
    NR == 1 {
      if (substr($0, 1, 2) != "\201\246") { fail("no header line"); exit }
      h = substr($0, 3); sub(/^[ \t]+/, "", h)
      n = split(h, f, /[ \t]+/)
      if (length(f[2]) == 0 || length(f[2]) > 8) fail("title missing or over 8 bytes")
      if (length(f[4]) == 0 || length(f[4]) > 12) fail("author missing or over 12 bytes")
      next
    }
    {
      k = (NR - 2) % 5 + 1
      if (k == 1 && length($0) > 62) fail("question over 62 bytes")
      if (k >= 2 && k <= 4 && length($0) > 57) fail("choice over 57 bytes")
      if (k == 1 && substr($0, length($0) - 1) == "\201\154") fail("question ends with the no-question mark")
      if (k == 5) {
        if ($0 !~ /^[0-3]$/) fail("answer not 0 to 3")
        records++
        asked += ($0 != "0")
      }
    }
    END {
      if (bad) exit 1
      if (NR != 126) { printf "make-samples: %s: %d lines, want a header and 25 records\n", name, NR > "/dev/stderr"; exit 1 }
      if (asked == 0) { printf "make-samples: %s: no question\n", name > "/dev/stderr"; exit 1 }
    }' "$1"
}

work=$(mktemp -d "$root/.samples.XXXXXX")
trap 'rm -rf "$work"' EXIT

for dir in "$src"/*/; do
  genre=$(basename "$dir")
  mkdir -p "$work/$genre"
  for master in "$dir"*.txt; do
    [ -e "$master" ] || continue
    name=$(basename "$master" .txt)
    target=$work/$genre/$name.VEX
    convert "$master" "$target"
    check_collection "$target" "$genre/$name.txt"
  done
done

convert "$src/VEX.CFG.txt" "$work/VEX.CFG"
cp "$work/$first.VEX" "$work/VEX.DAT"

rm -rf "$out"
mv "$work" "$out"
chmod 755 "$out"
trap - EXIT
echo "make-samples: wrote $(find "$out" -name '*.VEX' | wc -l) collections to samples/"
