#!/usr/bin/env bash
# What `make check` needs beyond what building the programs needs, each
# thing with the Debian package that brings it. Missing packages are
# installed through apt-get when this runs as root (saying which); otherwise
# it stops with the one command that installs them, before any test runs.
#
#   tools/check-deps.sh            check, install as root, or stop (exit 1)
#   tools/check-deps.sh --list     print the table
#
# Packages of the npm registry (pinned in package-lock.json, the rows of
# kind `node`) are not Debian packages: a missing one is installed with
# `npm ci` in the source folder, by any user, once Debian's npm is there.
#
# Where things are looked for, so a test can hide any of them:
#   CHECK_DEPS_PATH     directories searched for commands    (default: $PATH)
#   CHECK_DEPS_INCLUDE  directories searched for headers     (default: /usr/include /usr/local/include)
#   CHECK_DEPS_FILES    prefix put before every file pattern (default: none)
#   PKG_CONFIG_LIBDIR   as pkg-config itself reads it
#   CHECK_DEPS_APT      the apt-get command                  (default: apt-get)
#   CHECK_DEPS_NPM      the npm command                      (default: npm)
#   CHECK_DEPS_TABLE    a table in place of the one below (for tests)
#   CHECK_DEPS_UID      the user id taken as the caller's    (default: id -u)
set -uo pipefail

# One line per thing: how it is checked, what is checked, the Debian package.
# Adding a dependency is adding a line.
#   command NAME        a program in CHECK_DEPS_PATH
#   header  PATH        a header in CHECK_DEPS_INCLUDE
#   pkg     MODULE      a pkg-config module
#   file    PATTERN     a file matching a shell pattern (under CHECK_DEPS_FILES)
#   font    FAMILY      a font family that fc-list knows
#   node    NAME        an npm package in node_modules/, brought by `npm ci`
#                       (its package column names the Debian package npm
#                       comes from; only the kind tells the two apart)
read -r -d '' TABLE <<'EOF'
command cmake                                   cmake
command g++                                     g++
command ninja                                   ninja-build
command pkg-config                              pkg-config
header  gtest/gtest.h                           libgtest-dev
command tmux                                    tmux
command python3                                 python3
command iconv                                   libc-bin
pkg     pangocairo                              libpango1.0-dev
pkg     cairo                                   libcairo2-dev
pkg     fontconfig                              libfontconfig-dev
command fc-list                                 fontconfig
font    IPAGothic                               fonts-ipafont-gothic
command pdftotext                               poppler-utils
command pdfinfo                                 poppler-utils
command pdftoppm                                poppler-utils
command localedef                               libc-bin
file    /usr/share/i18n/locales/ja_JP           locales
file    /usr/share/i18n/charmaps/EUC-JP.gz      locales
file    /usr/share/i18n/charmaps/SHIFT_JIS.gz   locales
command clang++                                 clang
file    /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a   libclang-rt-14-dev
command emcc                                    emscripten
command wasm-opt                                binaryen
command wasm-dis                                binaryen
command wasm-as                                 binaryen
command chromium                                chromium
command WebKitWebDriver                         webkit2gtk-driver
command Xvfb                                    xvfb
file    /usr/lib/python3/dist-packages/gi/__init__.py   python3-gi
file    /usr/lib/*/girepository-1.0/WebKit2-4.1.typelib gir1.2-webkit2-4.1
command zopflipng                               zopfli
command node                                    nodejs
command npm                                     npm
node    puppeteer-core                          npm
node    axe-core                                npm
node    lean-qr                                 npm
node    esbuild                                 npm
node    selenium-webdriver                      npm
command lintian                                 lintian
command dpkg-buildflags                         dpkg-dev
command dpkg-shlibdeps                          dpkg-dev
command file                                    file
command mandoc                                  mandoc
command objcopy                                 binutils
EOF

# A test may put a table of its own in place of this one.
TABLE="${CHECK_DEPS_TABLE:-$TABLE}"
search_path="${CHECK_DEPS_PATH-$PATH}"
include_dirs="${CHECK_DEPS_INCLUDE-/usr/include /usr/local/include}"
file_prefix="${CHECK_DEPS_FILES-}"
apt="${CHECK_DEPS_APT:-apt-get}"
npm="${CHECK_DEPS_NPM:-npm}"
src="$(cd "$(dirname "$0")/.." && pwd)"
uid="${CHECK_DEPS_UID:-$(id -u)}"

has_command() {
  local dir
  IFS=: read -r -a dirs <<<"$search_path"
  for dir in "${dirs[@]}"; do
    [ -n "$dir" ] && [ -x "$dir/$1" ] && [ ! -d "$dir/$1" ] && return 0
  done
  return 1
}

has_header() {
  local dir
  for dir in $include_dirs; do
    [ -f "$dir/$1" ] && return 0
  done
  return 1
}

has_file() {
  local f
  for f in $file_prefix$1; do
    [ -e "$f" ] && return 0
  done
  return 1
}

has_font() {
  has_command fc-list && PATH="$search_path" fc-list : family 2>/dev/null | grep -iF -- "$1" >/dev/null
}

has_pkg() {
  has_command pkg-config && PATH="$search_path" pkg-config --exists "$1" 2>/dev/null
}

present() {
  case "$1" in
    command) has_command "$2" ;;
    header) has_header "$2" ;;
    pkg) has_pkg "$2" ;;
    file) has_file "$2" ;;
    font) has_font "$2" ;;
    node) [ -f "$src/node_modules/$2/package.json" ] ;;
    *) echo "check-deps: unknown kind '$1'" >&2; return 1 ;;
  esac
}

if [ "${1:-}" = "--list" ]; then
  printf '%-8s %-40s %s\n' kind "what is needed" "Debian package"
  while read -r kind what package; do
    [ -n "$kind" ] && printf '%-8s %-40s %s\n' "$kind" "$what" "$package"
  done <<<"$TABLE"
  exit 0
fi

missing=()
packages=()
node_missing=()
while read -r kind what package; do
  [ -z "$kind" ] && continue
  present "$kind" "$what" && continue
  if [ "$kind" = node ]; then
    missing+=("$what (npm ci)")
    node_missing+=("$what")
    continue
  fi
  missing+=("$what ($package)")
  case " ${packages[*]} " in *" $package "*) ;; *) packages+=("$package") ;; esac
done <<<"$TABLE"

# npm packages: `npm ci` once the Debian packages (npm itself among them)
# are there.
install_node_packages() {
  [ ${#node_missing[@]} -eq 0 ] && return 0
  echo "check-deps: npm ci for ${node_missing[*]}" >&2
  (cd "$src" && "$npm" ci --no-audit --no-fund) || {
    echo "check-deps: npm ci failed" >&2
    return 1
  }
  local n
  for n in "${node_missing[@]}"; do
    [ -f "$src/node_modules/$n/package.json" ] && continue
    echo "check-deps: still missing after npm ci: $n (add it to package.json)" >&2
    return 1
  done
}

if [ ${#packages[@]} -eq 0 ]; then
  install_node_packages || exit 1
  exit 0
fi

echo "make check needs what is not installed:" >&2
for m in "${missing[@]}"; do echo "  $m" >&2; done
if [ "$uid" != 0 ]; then
  # The package lists may be stale, and sudo is not always there.
  echo "Install it as root with:" >&2
  echo "  apt-get update && apt-get install ${packages[*]}" >&2
  echo "or with sudo:" >&2
  echo "  sudo apt-get update && sudo apt-get install ${packages[*]}" >&2
  [ ${#node_missing[@]} -gt 0 ] && echo "and then make check again (it runs npm ci)" >&2
  exit 1
fi
echo "check-deps: installing ${packages[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! { "$apt" update -qq && "$apt" -o DPkg::Lock::Timeout=600 install -y -qq "${packages[@]}"; }; then
  echo "check-deps: apt-get could not install ${packages[*]}" >&2
  exit 1
fi
# Look again: a package that installed without what it was for is a failure
# here, not a skipped test later. (npm packages come next, with npm ci.)
still=()
while read -r kind what package; do
  [ -z "$kind" ] || [ "$kind" = node ] && continue
  present "$kind" "$what" || still+=("$what ($package)")
done <<<"$TABLE"
if [ ${#still[@]} -gt 0 ]; then
  echo "check-deps: still missing after installing: ${still[*]}" >&2
  exit 1
fi
install_node_packages || exit 1
exit 0
