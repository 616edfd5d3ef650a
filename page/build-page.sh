#!/bin/sh
# After the module and the page's files are in the build folder (make web,
# page/hosted/build.js for the scripts and style sheets): draws the icons
# from the game's tree tile, writes the service worker's list of the build's
# files and the build's content hash, then kesimo.html, the same page in one
# file (page/single-file/build.js).
#   sh page/build-page.sh build-web
set -eu
out=${1:?usage: build-page.sh BUILD-FOLDER}
src=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$out/index.html" ] || { echo "build-page.sh: $out/index.html is missing" >&2; exit 1; }

# ---- Icons: the tree tile of the course (game/tiles.cpp), 2 x 2 of them
# in the console's green on black, drawn by headless Chromium.
tree=$(sed -n 's/.*case treeBlock: return "\(.\).*/\1/p' "$src/game/tiles.cpp")
[ -n "$tree" ] || tree=森
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$out/icon.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 192 192"><rect width="192" height="192" fill="#000"/><g fill="#00aa00" font-family="IPAGothic, 'Noto Sans Mono CJK JP', monospace" font-size="88" text-anchor="middle"><text x="48" y="84">$tree</text><text x="144" y="84">$tree</text><text x="48" y="180">$tree</text><text x="144" y="180">$tree</text></g></svg>
SVG
cat > "$work/icon.html" <<HTML
<!doctype html><meta charset="utf-8"><style>html,body{margin:0;background:#000;overflow:hidden}
div{width:100vw;height:100vh;display:grid;grid-template-columns:1fr 1fr;align-items:center;justify-items:center;
font:46vh "IPAGothic","Noto Sans Mono CJK JP",monospace;color:#00aa00;line-height:1}</style>
<div><span>$tree</span><span>$tree</span><span>$tree</span><span>$tree</span></div>
HTML
browser=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)}
for size in 192 512; do
  if [ -n "$browser" ]; then
    "$browser" --headless=new --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
      --user-data-dir="$work/profile" --window-size=$size,$size \
      --screenshot="$out/icon-$size.png" "file://$work/icon.html" >/dev/null 2>&1 || true
  fi
  if [ ! -s "$out/icon-$size.png" ]; then
    echo "build-page.sh: no Chromium to draw icon-$size.png; the manifest keeps icon.svg" >&2
    sed -i "/icon-$size.png/d" "$out/manifest.webmanifest"
  elif command -v zopflipng >/dev/null 2>&1; then
    # Chromium's PNG is about three times what the same pixels need:
    # zopflipng (Debian's zopfli) packs them again, losing nothing.
    zopflipng -y -m "$out/icon-$size.png" "$work/icon-$size.png" >/dev/null && mv "$work/icon-$size.png" "$out/icon-$size.png"
  else
    echo "build-page.sh: no zopflipng (apt-get install zopfli): icon-$size.png stays as Chromium drew it" >&2
  fi
done

# ---- The service worker: every file of the build except itself, the page
# in one file and the tests' screenshots, each with its SHA-256, under a hash
# of all of them.
(cd "$out" && find . -type f ! -name sw.js ! -name 'kesimo.html*' ! -path './screenshots/*' ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort) > "$work/files"
(cd "$out" && while read -r f; do sha256sum "$f"; done < "$work/files") > "$work/sums"
hash=$(sha256sum < "$work/sums" | cut -c1-16)
list=$(sed 's/^\([0-9a-f]*\)  \(.*\)$/["\2","\1"]/' "$work/sums" | paste -sd, -)
sed -e "s|@BUILD_HASH@|$hash|" -e "s|@BUILD_FILES@|[$list]|" "$src/page/sw.js" > "$work/sw.js"
# Minified, as the page's scripts are (page/hosted/build.js).
"$src/node_modules/.bin/esbuild" "$work/sw.js" --minify --charset=utf8 --target=es2020 --log-level=warning --outfile="$out/sw.js"
echo "build-page.sh: $(wc -l < "$work/files") files, build $hash"

# ---- The page in one file, for playing without a server.
node "$src/page/single-file/build.js" "$out"
