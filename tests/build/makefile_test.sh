#!/usr/bin/env bash
# The Makefile on machines that lack something: make check stops before any
# test with the command that installs what is missing, or installs it as
# root; the programs configure without GoogleTest; installing cairo and pango
# after a first configuration makes the next make configure again.
# Every dependency is hidden through the variables naming where it is looked
# for; apt-get is a stand-in that records what it was asked.
#   makefile_test.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
# Run from inside make check: the makes started here are not its sub-makes.
unset MAKEFLAGS MFLAGS MAKELEVEL
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A command folder with every command of PATH except the hidden ones (the
# first of each name, as PATH finds it), linked in one go.
commands_without() {
  local dir="$work/bin-$(echo "$*" | tr ' +' '_p')"
  mkdir -p "$dir"
  local -A seen=()
  local -a found=()
  local d f name
  IFS=: read -r -a dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    for f in "$d"/*; do
      name="${f##*/}"
      [ -n "${seen[$name]+x}" ] && continue
      case " $* " in *" $name "*) continue ;; esac
      if [ -x "$f" ] && [ ! -d "$f" ]; then
        seen[$name]=1
        found+=("$f")
      fi
    done
  done
  [ "${#found[@]}" -eq 0 ] || ln -s "${found[@]}" "$dir/"
  echo "$dir"
}

# 1. Nothing missing: the check passes without a word.
out="$("$src/tools/check-deps.sh" 2>&1)" || fail "check-deps fails with everything installed: $out"
[ -z "$out" ] || fail "check-deps speaks with everything installed: $out"

# 2. A user other than root: one command that installs what is missing, and
#    make check stops before building or running any test.
bin="$(commands_without tmux pdftotext)"
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=1000 "$src/tools/check-deps.sh" 2>&1)"
rc=$?
[ "$rc" -ne 0 ] || fail "check-deps passes with tmux hidden"
grep -qx "  apt-get update && apt-get install tmux poppler-utils" <<<"$out" || fail "no install command for root: $out"
grep -qx "  sudo apt-get update && sudo apt-get install tmux poppler-utils" <<<"$out" ||
  fail "no install command with sudo: $out"
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=1000 make -C "$src" --no-print-directory check \
  BUILD="$work/b" SANITIZE="$work/s" FUZZ="$work/f" 2>&1)"
[ $? -ne 0 ] || fail "make check passes with tmux hidden"
grep -q "sudo apt-get update && sudo apt-get install tmux poppler-utils" <<<"$out" ||
  fail "make check names no install command: $out"
[ ! -e "$work/b" ] && [ ! -e "$work/s" ] && [ ! -e "$work/f" ] || fail "make check built something before stopping"

# 3. Root: the missing packages are installed through apt-get, saying which.
bin="$(commands_without tmux)"
cat >"$work/apt-get" <<APT
#!/bin/sh
echo "\$*" >>"$work/apt.log"
case "\$*" in *install*tmux*) ln -sf "$(command -v tmux)" "$bin/tmux" ;; esac
APT
chmod +x "$work/apt-get"
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=0 CHECK_DEPS_APT="$work/apt-get" "$src/tools/check-deps.sh" 2>&1)" ||
  fail "check-deps as root fails: $out"
grep -q "installing tmux" <<<"$out" || fail "check-deps does not say what it installs: $out"
grep -q "install -y -qq tmux" "$work/apt.log" || fail "apt-get was not asked for tmux: $(cat "$work/apt.log")"

# 4. Root, but the package brings nothing: a failure, not a pass.
bin="$(commands_without clang++)"
: >"$work/apt.log"
cat >"$work/apt-get" <<APT
#!/bin/sh
echo "\$*" >>"$work/apt.log"
APT
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=0 CHECK_DEPS_APT="$work/apt-get" "$src/tools/check-deps.sh" 2>&1)"
[ $? -ne 0 ] || fail "check-deps passes though clang++ is still missing"
grep -q "still missing.*clang++" <<<"$out" || fail "no word of what is still missing: $out"

# 5. Headers, libraries and files are hidden the same way.
out="$(CHECK_DEPS_INCLUDE="$work/none" PKG_CONFIG_LIBDIR="$work/none" CHECK_DEPS_FILES="$work/none" \
  CHECK_DEPS_UID=1000 "$src/tools/check-deps.sh" 2>&1)"
for package in libgtest-dev libpango1.0-dev libcairo2-dev libfontconfig-dev libclang-rt-14-dev; do
  grep -q "sudo apt-get install.* $package" <<<"$out" || fail "$package not asked for: $out"
done

# 6. npm packages come with npm ci in the source folder, by any user.
mkdir -p "$work/nm"
cat >"$work/npm" <<NPM
#!/bin/sh
echo "\$* in \$(pwd)" >>"$work/npm.log"
NPM
chmod +x "$work/npm"
out="$(CHECK_DEPS_TABLE="node no-such-package-here npm" CHECK_DEPS_UID=1000 CHECK_DEPS_NPM="$work/npm" \
  "$src/tools/check-deps.sh" 2>&1)"
[ $? -ne 0 ] || fail "an npm package that npm ci does not bring passes"
grep -q "ci --no-audit --no-fund in $src" "$work/npm.log" || fail "npm ci was not run in the source folder"
grep -q "still missing after npm ci: no-such-package-here" <<<"$out" || fail "no word of the npm package: $out"
# npm itself is a Debian package like any other: hidden, it is asked for
# (a stock Debian's nodejs only suggests it), and as root installed before
# npm ci runs.
bin="$(commands_without npm)"
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=1000 "$src/tools/check-deps.sh" 2>&1)"
[ $? -ne 0 ] || fail "check-deps passes with npm hidden"
grep -qx "  sudo apt-get update && sudo apt-get install npm" <<<"$out" || fail "npm is not asked for: $out"
: >"$work/apt.log"
: >"$work/npm.log"
out="$(CHECK_DEPS_PATH="$bin" CHECK_DEPS_UID=0 CHECK_DEPS_APT="$work/apt-get" CHECK_DEPS_NPM="$work/npm" \
  CHECK_DEPS_TABLE="$(printf 'command npm npm\nnode no-such-package-here npm')" "$src/tools/check-deps.sh" 2>&1)"
grep -q "install -y -qq npm$" "$work/apt.log" || fail "apt-get was not asked for npm: $(cat "$work/apt.log")"
out="$(CHECK_DEPS_TABLE="command cmake cmake" CHECK_DEPS_UID=1000 "$src/tools/check-deps.sh" 2>&1)" ||
  fail "a table of one present command fails: $out"

# 7. The programs configure and build without GoogleTest; no test is built.
make -C "$src" --no-print-directory configure BUILD="$work/p" \
  CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/p.log" 2>&1 ||
  fail "configuring without GoogleTest fails: $(tail -5 "$work/p.log")"
# Whether a build folder has a target (make configures for Ninja, which
# make check needs).
# grep reads all of the list (grep -q would stop early, and with pipefail the
# writer's broken pipe would fail the test now and then).
has_target() { ninja -C "$1" -t targets all 2>/dev/null | grep "^$2: " >/dev/null; }
has_target "$work/p" kesimo && has_target "$work/p" vexc || fail "no program targets"
has_target "$work/p" dos_tests && fail "test programs are configured without make check"

# 8. cairo and pango installed after a first configuration: the next make
#    configures again and builds kesimo-pdf.
PKG_CONFIG_LIBDIR="$work/none" make -C "$src" --no-print-directory configure BUILD="$work/q" \
  >"$work/q.log" 2>&1 || fail "configuring without cairo/pango fails"
[ -e "$work/q/pdf-missing.stamp" ] || fail "no stamp for the missing PDF libraries"
has_target "$work/q" kesimo-pdf && fail "kesimo-pdf without pangocairo"
make -C "$src" --no-print-directory configure BUILD="$work/q" >>"$work/q.log" 2>&1 || fail "configuring again fails"
[ -e "$work/q/pdf-found.stamp" ] && [ ! -e "$work/q/pdf-missing.stamp" ] || fail "the stamp did not change"
has_target "$work/q" kesimo-pdf ||
  fail "kesimo-pdf is not built once pangocairo is there"

[ "$failures" -eq 0 ] && echo "makefile behaviour: all cases pass"
exit $((failures > 0))
