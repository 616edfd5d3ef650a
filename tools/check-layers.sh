#!/bin/sh
# Checks the layers of cmake/layers.txt where the build cannot see them (the
# build itself gives each folder only its row's folders to include):
# every #include "folder/file" in the product's sources names a file of its
# own folder or of a folder its row names; no source includes a product
# header with angle brackets (<game/game.h> would look past the row); every
# source outside tests/ and tools/ lies in a folder with a row, so a new
# folder gets one; a row names only folders listed before it; and no
# target_link_libraries in the CMake files links a folder's library with one
# its row does not name.
#   tools/check-layers.sh [root]
# Prints each fault as file[:line]: what; exits 1 when there is one, 0 when
# there is none.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
table=$root/cmake/layers.txt
[ -r "$table" ] || { echo "check-layers: $table: cannot read the table" >&2; exit 2; }

cd "$root"
bad=0

# A row names only folders listed before it.
LC_ALL=C awk '
  /^[a-z]/ {
    n = split($0, w, /[ \t]+/)
    for (i = 2; i <= n; i++)
      if (w[i] != "" && !(w[i] in listed)) {
        printf "cmake/layers.txt:%d: %s uses %s, which is not listed before it\n", NR, w[1], w[i]; bad = 1
      }
    listed[w[1]] = 1
  }
  END { exit bad ? 1 : 0 }
' "$table" || bad=1

# The CMake files: a folder library linked with one its row does not name.
find . \( -path ./.git -o -path './build*' -o -path ./node_modules \) -prune -o \
     -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sort |
while read -r file; do
  tr '\n' ' ' < "$file" | grep -o 'target_link_libraries *([^)]*)' | sed 's/^[^(]*(//; s/)$//' |
    while read -r target rest; do printf '%s %s %s\n' "${file#./}" "$target" "$rest"; done
done | LC_ALL=C awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0) {
      if (line !~ /^[a-z]/) continue
      n = split(line, w, /[ \t]+/)
      lib = "kesimo_" w[1]; gsub("/", "_", lib)
      folderOf[lib] = w[1]
      allowed[w[1], w[1]] = 1
      for (i = 2; i <= n; i++) if (w[i] != "") allowed[w[1], w[i]] = 1
    }
  }
  ($2 in folderOf) {
    for (i = 3; i <= NF; i++)
      if (($i in folderOf) && !((folderOf[$2], folderOf[$i]) in allowed)) {
        printf "%s: %s may not link %s\n", $1, $2, $i; bad = 1
      }
  }
  END { exit bad ? 1 : 0 }
' || bad=1

# The sources: every C++ file outside the tests and the tools.
find . \( -path ./.git -o -path './build*' -o -path ./node_modules -o -path ./tests -o -path ./tools \) -prune -o \
     -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort | LC_ALL=C awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0) {
      if (line !~ /^[a-z]/) continue
      n = split(line, w, /[ \t]+/)
      known[w[1]] = 1
      top = w[1]; sub(/\/.*/, "", top); tops[top] = 1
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
      if (text ~ /^[ \t]*#[ \t]*include[ \t]*</) {
        target = text
        sub(/^[^<]*</, "", target)
        sub(/\/.*$/, "", target)
        if (target in tops) {
          printf "%s:%d: a header of the product is included with \"...\", not <...>\n", file, lineNo
          bad = 1
        }
        continue
      }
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
' || bad=1
exit $bad
