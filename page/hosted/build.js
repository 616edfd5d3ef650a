// Writes the hosted page's index.html, scripts and style sheets into a web
// folder, made small for the wire with esbuild (npm, pinned in
// package-lock.json); the sources in page/ stay as they are written.
//   - The page's ES modules, from its entry main.js, bundled and minified
//     into main.js, which also exports the operations of the modules that
//     stay importable by their own names: each of those is a one-line module
//     that takes its names from main.js.
//   - The style sheets index.html links, in its order, as one minified
//     sheet under the first one's name, which index.html then links alone.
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
// the page's state, as they are the bundle's own.
const ENTRY = 'main.js';
const OWN_MODULES = ['panel.js', 'record-store.js'];
const STYLE_LINK = /<link rel="stylesheet" href="([^"]+\.css)">\n?/g;

class BuildError extends Error {}

const out = process.argv[2];
if (!out) {
  console.error('usage: node page/hosted/build.js BUILD-FOLDER');
  process.exit(2);
}

const exportsOf = (result) => Object.values(result.metafile.outputs)[0].exports;

function writeScripts() {
  const entry = [`import './${ENTRY}';`, ...OWN_MODULES.map((name) => `export * from './${name}';`)].join('\n');
  const bundle = esbuild.buildSync({
    stdin: { contents: entry, resolveDir: PAGE, sourcefile: 'page-entry.js' },
    outfile: path.join(out, ENTRY),
    bundle: true,
    format: 'esm',
    minify: true,
    charset: 'utf8',
    target: 'es2020',
    logLevel: 'silent',
    metafile: true,
  });
  const exported = new Set(exportsOf(bundle));
  for (const name of OWN_MODULES) {
    const names = exportsOf(esbuild.buildSync({ entryPoints: [path.join(PAGE, name)], format: 'esm', write: false, metafile: true, logLevel: 'silent' }));
    // A name that two of them export is exported by neither.
    const missing = names.filter((n) => !exported.has(n));
    if (missing.length > 0) throw new BuildError(`${name}: ${missing.join(', ')} not exported by the bundle (exported by another of ${OWN_MODULES.join(', ')} too)`);
    fs.writeFileSync(path.join(out, name), `export{${names.join(',')}}from"./${ENTRY}";\n`);
  }
  return [ENTRY, ...OWN_MODULES];
}

// index.html with one link to the page's one style sheet.
function writeStyleAndPage() {
  const html = fs.readFileSync(path.join(PAGE, 'index.html'), 'utf8');
  const sheets = [...html.matchAll(STYLE_LINK)].map((m) => m[1]);
  if (sheets.length === 0) throw new BuildError('index.html links no style sheet');
  const style = esbuild.buildSync({
    stdin: { contents: sheets.map((name) => `@import "./${name}";\n`).join(''), resolveDir: PAGE, loader: 'css', sourcefile: 'index.html' },
    bundle: true,
    minify: true,
    charset: 'utf8',
    write: false,
    logLevel: 'silent',
    external: ['*.png', '*.svg'],
  });
  fs.writeFileSync(path.join(out, sheets[0]), style.outputFiles[0].contents);
  let first = true;
  fs.writeFileSync(path.join(out, 'index.html'), html.replace(STYLE_LINK, (link) => {
    const kept = first ? link : '';
    first = false;
    return kept;
  }));
  return sheets;
}

try {
  const scripts = writeScripts();
  const sheets = writeStyleAndPage();
  console.log(`hosted/build.js: ${scripts.join(', ')}; ${sheets.join(' + ')} as ${sheets[0]}`);
} catch (err) {
  if (err instanceof BuildError) {
    console.error(`hosted/build.js: ${err.message}`);
  } else {
    if (!err.errors) throw err;
    console.error(`hosted/build.js: ${err.errors.map((e) => (e.location ? e.location.file + ': ' : '') + e.text).join('; ')}`);
  }
  process.exit(1);
}
