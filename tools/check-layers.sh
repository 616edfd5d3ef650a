#!/bin/sh
# Checks that every #include "folder/file" in the product's sources names a
# file of its own folder or of a folder that cmake/layers.txt lets it use.
#   tools/check-layers.sh [root]
# Prints each include against the table as file:line: folder may not include
# ...; exits 1 when there is one, 0 when there is none. A source in a folder
# the table does not name is an error too, so a new folder gets a row.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
table=$root/cmake/layers.txt
[ -r "$table" ] || { echo "check-layers: $table: cannot read the table" >&2; exit 2; }

cd "$root"
folders=$(grep -E '^[a-z]' "$table" | awk '{ print $1 }')
# Product folders: the top folder of each row.
tops=$(printf '%s\n' $folders | sed 's#/.*##' | sort -u)

find $tops -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort | LC_ALL=C awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0) {
      if (line !~ /^[a-z]/) continue
      n = split(line, w, /[ \t]+/)
      known[w[1]] = 1
      allowed[w[1], w[1]] = 1
      for (i = 2; i <= n; i++) if (w[i] != "") allowed[w[1], w[i]] = 1
    }
  }
  # The most specific row that holds the file: its own folder, or the
  # nearest folder above it that has a row.
  function rowOf(path,    d) {
    d = path
    sub(/\/[^\/]*$/, "", d)
    while (d != "" && !(d in known)) {
      if (d !~ /\//) return ""
      sub(/\/[^\/]*$/, "", d)
    }
    return d
  }
  {
    file = $0
    row = rowOf(file)
    if (row == "") { printf "%s: no row for its folder in cmake/layers.txt\n", file; bad = 1; next }
    lineNo = 0
    while ((getline text < file) > 0) {
      lineNo++
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      target = text
      sub(/^[^"]*"/, "", target)
      sub(/".*$/, "", target)
      if (target !~ /\//) continue  # a file beside it
      used = rowOf(target)
      if (used == "") used = target
      if (!((row, used) in allowed)) {
        printf "%s:%d: %s may not include %s\n", file, lineNo, row, target
        bad = 1
      }
    }
    close(file)
  }
  END { exit bad ? 1 : 0 }
'
