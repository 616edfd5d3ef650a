// Writes the hosted page's scripts and style sheets into a web folder, made
// small for the wire with esbuild (npm, pinned in package-lock.json); the
// sources in page/ stay as they are written.
//   - The page's ES modules, from its entry main.js, bundled and minified
//     into main.js, with the code it shares with the modules that stay
//     importable by their own names in chunk-*.js beside it.
//   - Each style sheet minified under its own name.
// Runs before build-page.sh, which lists the folder's files for the
// offline copy.
//   node page/hosted/build.js build-web
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const esbuild = require('esbuild');

const PAGE = path.join(__dirname, '..');
// main.js is the page's (index.html loads it). The others stay modules of
// their own that a script in the running page can import by name
// (`import('./panel.js')`: the browser tests and the benchmark do), sharing
// the page's state with main.js.
const ENTRIES = ['main.js', 'panel.js', 'record-store.js'];
const STYLE_SHEETS = ['style.css', 'editor.css', 'record.css'];

const out = process.argv[2];
if (!out) {
  console.error('usage: node page/hosted/build.js BUILD-FOLDER');
  process.exit(2);
}

try {
  const scripts = esbuild.buildSync({
    entryPoints: ENTRIES.map((name) => path.join(PAGE, name)),
    outdir: out,
    bundle: true,
    splitting: true,
    format: 'esm',
    minify: true,
    charset: 'utf8',
    target: 'es2020',
    chunkNames: 'chunk-[hash]',
    logLevel: 'silent',
    metafile: true,
  });
  for (const name of STYLE_SHEETS) {
    const css = esbuild.transformSync(fs.readFileSync(path.join(PAGE, name), 'utf8'), {
      loader: 'css', minify: true, charset: 'utf8', logLevel: 'silent', sourcefile: name,
    });
    fs.writeFileSync(path.join(out, name), css.code);
  }
  const written = Object.keys(scripts.metafile.outputs).map((file) => path.basename(file));
  console.log(`hosted/build.js: ${written.join(', ')}, ${STYLE_SHEETS.join(', ')}`);
} catch (err) {
  if (!err.errors) throw err;
  console.error(`hosted/build.js: ${err.errors.map((e) => (e.location ? e.location.file + ': ' : '') + e.text).join('; ')}`);
  process.exit(1);
}
