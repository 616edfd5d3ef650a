#!/usr/bin/env bash
# The Debian packages as make deb builds them: lintian finds no error and no
# warning in them (nor a hardening hint), the programs are stripped and in
# /usr/games with their debug information split off, only kesimo-pdf needs
# cairo and pango, the maintainer is given in one place, and the programs
# work together where the packages put them.
#   package_test.sh SOURCE_DIR DEB_DIR
set -uo pipefail
src="$1"
deb="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

build() {
  make -C "$src" --no-print-directory deb DEB="$deb" "$@" >"$work/build.log" 2>&1 || {
    tail -20 "$work/build.log" >&2
    echo "FAIL: make deb $*" >&2
    exit 1
  }
}
game="$deb/kesimo_1.20_amd64.deb"
pdf="$deb/kesimo-pdf_1.20_amd64.deb"

# 1. Who packaged it is said in one place, the same in every package and in
#    the changelog.
build MAINTAINER="Test Packager <packager@example.net>"
for p in "$game" "$pdf"; do
  [ "$(dpkg-deb -f "$p" Maintainer)" = "Test Packager <packager@example.net>" ] ||
    fail "$(basename "$p"): Maintainer is $(dpkg-deb -f "$p" Maintainer)"
done
dpkg-deb --fsys-tarfile "$game" | tar -xO ./usr/share/doc/kesimo/changelog.gz | gunzip |
  grep -q "^ -- Test Packager <packager@example.net>  " || fail "the changelog names another maintainer"

# 2. The packages as they are built by default: lintian is content.
build
[ "$(dpkg-deb -f "$game" Maintainer)" = "KESIMO maintainers <kesimo@example.org>" ] ||
  fail "the default maintainer is $(dpkg-deb -f "$game" Maintainer)"
lintian --display-info --fail-on error,warning "$game" "$pdf" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
grep -E "^[EW]: |hardening-" "$work/lintian.log" && fail "lintian finds errors, warnings or hardening hints"

# 3. What is where.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$game" >"$work/game.list"
contents "$pdf" >"$work/pdf.list"
for f in /usr/games/kesimo /usr/games/vexc /usr/share/man/man6/kesimo.6.gz /usr/share/man/man6/vexc.6.gz \
  /usr/share/doc/kesimo/copyright /usr/share/doc/kesimo/changelog.gz /usr/share/kesimo/samples/VEX.DAT; do
  grep -qx "$f" "$work/game.list" || fail "kesimo lacks $f"
done
for f in /usr/games/kesimo-pdf /usr/share/man/man6/kesimo-pdf.6.gz /usr/share/doc/kesimo-pdf/copyright \
  /usr/share/doc/kesimo-pdf/changelog.gz; do
  grep -qx "$f" "$work/pdf.list" || fail "kesimo-pdf lacks $f"
done
grep -q "^/usr/bin/" "$work/game.list" "$work/pdf.list" && fail "programs in /usr/bin"
grep -q "kesimo-pdf" "$work/game.list" && fail "kesimo holds kesimo-pdf"
# Only kesimo-pdf needs cairo and pango.
depends="$(dpkg-deb -f "$game" Depends)"
case "$depends" in *cairo* | *pango* | *glib*) fail "kesimo depends on $depends" ;; esac
pdfDepends="$(dpkg-deb -f "$pdf" Depends)"
case "$pdfDepends" in *"kesimo (= 1.20)"*libcairo2*libpango*) ;; *) fail "kesimo-pdf depends on $pdfDepends" ;; esac
[ -n "$(dpkg-deb -f "$game" Description | sed -n 2p)" ] || fail "kesimo has no extended description"
# The description counts the genres the samples hold.
genres=$(find "$src/samples" -mindepth 1 -maxdepth 1 -type d | wc -l)
words=(zero one two three four five six seven eight nine ten)
dpkg-deb -f "$game" Description | tr '\n' ' ' | grep -q "collections of *${words[$genres]} genres" ||
  fail "the description does not say ${words[$genres]} genres: $(dpkg-deb -f "$game" Description)"

# 4. Stripped programs, each with its debug information under
#    debug/.build-id/ by its build id.
root="$work/root"
mkdir -p "$root"
dpkg-deb -x "$game" "$root" && dpkg-deb -x "$pdf" "$root" || fail "the packages do not unpack"
for program in kesimo vexc kesimo-pdf; do
  exe="$root/usr/games/$program"
  readelf -S "$exe" | grep -q "\.debug_info" && fail "$program keeps its debug information"
  readelf -S "$exe" | grep -q "\.symtab" && fail "$program keeps its symbol table"
  id="$(readelf -n "$exe" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')"
  debug="$deb/debug/.build-id/${id:0:2}/${id:2}.debug"
  [ -n "$id" ] && [ -f "$debug" ] || { fail "no debug information for $program ($id)"; continue; }
  readelf -S "$debug" 2>/dev/null | grep -q "\.debug_info" || fail "$debug holds no debug information"
  readelf -n "$debug" 2>/dev/null | grep -q "Build ID: $id" || fail "$debug is another program's"
done
# The manual pages name the files where the package puts them, and mandoc
# finds nothing to say about them.
for page in kesimo vexc kesimo-pdf; do
  gz="$(ls "$root"/usr/share/man/man6/$page.6.gz 2>/dev/null)"
  [ -n "$gz" ] || continue
  gunzip -c "$gz" >"$work/$page.6"
  grep -q "@KESIMO_" "$work/$page.6" && fail "$page(6) keeps a placeholder"
  grep -q "/usr/local" "$work/$page.6" && fail "$page(6) names /usr/local"
  lint="$(mandoc -Tlint -W style "$work/$page.6" 2>&1)"
  [ -z "$lint" ] || fail "mandoc on $page(6): $lint"
done
grep -q "/usr/games/vexc" "$work/kesimo.6" || fail "kesimo(6) does not name /usr/games/vexc"
grep -q "/usr/share/kesimo/samples" "$work/kesimo.6" || fail "kesimo(6) does not name /usr/share/kesimo/samples"

# Built with Debian's hardening: read-only relocations bound at start.
readelf -d "$root/usr/games/kesimo" | grep -q "BIND_NOW\|FLAGS.*NOW" || fail "kesimo is not linked with -z now"

# 5. The programs work where the packages put them: the game starts the
#    chooser from its own folder, kesimo-pdf draws a page, and the samples
#    are collections the chooser lists.
play="$work/play"
cp -r "$root/usr/share/kesimo/samples" "$play"
[ "$("$root/usr/games/kesimo" --version)" = "kesimo 1.20" ] || fail "kesimo --version"
out="$(cd "$play" && printf '\t0\r' | "$root/usr/games/kesimo" /L20 2>&1 >/dev/null)"
[ -z "$out" ] || fail "the game does not find its chooser: $out"
mv "$root/usr/games/vexc" "$work/vexc"
out="$(cd "$play" && printf '\t0\r' | "$root/usr/games/kesimo" /L20 2>&1 >/dev/null)"
[ "$out" = "vexc が見つかりません: $root/usr/games/vexc" ] || fail "the game looks for its chooser elsewhere: $out"
mv "$work/vexc" "$root/usr/games/vexc"
(cd "$play" && "$root/usr/games/vexc" --check SANSU KOKUGO RIKA SHAKAI >"$work/check.log" 2>&1) ||
  fail "the samples do not pass vexc --check: $(cat "$work/check.log")"
{
  for line in $(seq 48); do printf '%74s\r\n' "KESIMO $line"; done
  printf '\f'
} >"$work/page.txt"
"$root/usr/games/kesimo-pdf" "$work/page.pdf" <"$work/page.txt" || fail "kesimo-pdf fails"
pdfinfo "$work/page.pdf" 2>/dev/null | grep -q "^Pages: *1$" || fail "kesimo-pdf drew no page"

[ "$failures" -eq 0 ] && echo "package: all cases pass"
exit $((failures > 0))
