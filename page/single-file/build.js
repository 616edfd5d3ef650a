// Writes kesimo.html, the page in one file, from a built web folder: the
// hosted page (index.html) with its style sheets and scripts written into
// it, its icons and other pictures as data: addresses, the module's
// WebAssembly and sample play folder embedded (embedded-files.js), and what
// needs files of its own left out: the manifest (installing to a home
// screen) and with it the service worker, which the page registers only
// when it is not this file. A reference the page would still fetch stops
// the build with its name.
//
// The page's scripts are ES modules, which a browser does not load from a
// file:// page: esbuild (npm, pinned in package-lock.json) bundles the
// page's entry module and everything it imports into one classic script,
// with embedded-files.js in the place of module-files.js.
//   node page/single-file/build.js build-web
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const crypto = require('node:crypto');
const esbuild = require('esbuild');

const OUTPUT = 'kesimo.html';
const PAGE = path.join(__dirname, '..');
// What the module (kesimo.js) would fetch beside itself.
const MODULE_FILES = ['kesimo.wasm', 'kesimo.data'];
const TYPES = {
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ico': 'image/x-icon', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg',
  '.webp': 'image/webp', '.gif': 'image/gif', '.woff2': 'font/woff2', '.woff': 'font/woff', '.css': 'text/css',
};

class BuildError extends Error {}

const out = process.argv[2];
if (!out) {
  console.error('usage: node page/single-file/build.js BUILD-FOLDER');
  process.exit(2);
}

function read(name) {
  const file = path.join(out, name);
  try {
    return fs.readFileSync(file);
  } catch (err) {
    throw new BuildError(`${file} is missing (run make web)`);
  }
}

// A reference the page resolves against its own address (no scheme, no
// fragment alone): a file of the build that the single file must carry.
function isLocal(reference) {
  return !/^(#|[a-z][a-z0-9+.-]*:)/i.test(reference);
}

function localName(reference, where) {
  const name = reference.replace(/[?#].*$/, '');
  if (name.startsWith('/') || name.split('/').includes('..')) throw new BuildError(`${where}: ${reference} is outside the build folder`);
  return decodeURIComponent(name);
}

function dataAddress(reference, where) {
  const name = localName(reference, where);
  const type = TYPES[path.extname(name).toLowerCase()];
  if (!type) throw new BuildError(`${where}: no data: address for ${reference} (unknown kind of file)`);
  return `data:${type};base64,${read(name).toString('base64')}`;
}

function attributes(tag) {
  const found = {};
  const pattern = /([^\s"'<>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g;
  const inner = tag.replace(/^<[a-z0-9]+/i, '').replace(/\/?>$/, '');
  let m;
  while ((m = pattern.exec(inner)) !== null) found[m[1].toLowerCase()] = m[2] ?? m[3] ?? m[4] ?? '';
  return found;
}

const escapeAttribute = (value) => value.replace(/&/g, '&amp;').replace(/"/g, '&quot;');

// Text that goes between <script> and </script> (or <style>): the parser
// would end the element early at "</script" and change state at "<!--".
function inlineText(text, element, where) {
  const safe = text.replace(new RegExp(`</(${element})`, 'gi'), '<\\/$1').replace(/<!--/g, '<\\!--');
  if (element === 'style' && safe !== text) throw new BuildError(`${where} holds "</style" or "<!--"`);
  return safe;
}

function inlineStyle(name) {
  const css = read(name).toString('utf8').replace(/url\(\s*(["']?)([^"')]+)\1\s*\)/g,
    (whole, quote, reference) => (isLocal(reference) ? `url("${dataAddress(reference, name)}")` : whole));
  return `<style>\n${inlineText(css, 'style', name)}</style>`;
}

// A style sheet is written into the page; an icon (or any other link to a
// file) gets the file as a data: address.
function replaceLink(tag, a, rel) {
  if (rel.includes('stylesheet')) return inlineStyle(localName(a.href, 'index.html'));
  return tag.replace(/\bhref\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)/i, () => `href="${escapeAttribute(dataAddress(a.href, 'index.html'))}"`);
}

// The module of the page that names the module's files, and the one that
// carries them in kesimo.html.
const MODULE_FILES_MODULE = 'module-files.js';
let embedded = false;

function embeddedFiles() {
  const files = {};
  for (const name of MODULE_FILES) files[name] = zlib.gzipSync(read(name), { level: 9 }).toString('base64');
  const template = fs.readFileSync(path.join(__dirname, 'embedded-files.js'), 'utf8');
  if (!template.includes('@EMBEDDED_FILES@')) throw new BuildError('embedded-files.js has no @EMBEDDED_FILES@');
  return template.replace('@EMBEDDED_FILES@', () => JSON.stringify(files));
}

// The entry module `name` of the page's sources (page/) and all it imports
// as one classic script (an immediately called function), minified,
// embedded-files.js in the place of module-files.js: bundled from a copy of
// the page's scripts. An import that is neither a script of the page nor a
// package (node_modules) stops the build.
function bundle(name) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-single-file-'));
  try {
    for (const file of fs.readdirSync(PAGE).filter((f) => f.endsWith('.js'))) fs.copyFileSync(path.join(PAGE, file), path.join(work, file));
    if (!fs.existsSync(path.join(work, name))) throw new BuildError(`page/${name} is missing`);
    if (!fs.existsSync(path.join(work, MODULE_FILES_MODULE))) throw new BuildError(`page/${MODULE_FILES_MODULE} is missing`);
    fs.writeFileSync(path.join(work, MODULE_FILES_MODULE), embeddedFiles());
    const result = esbuild.buildSync({
      entryPoints: [path.join(work, name)],
      bundle: true,
      format: 'iife',
      minify: true,
      write: false,
      charset: 'utf8',
      target: 'es2020',
      logLevel: 'silent',
      external: [],
      nodePaths: [path.join(PAGE, '..', 'node_modules')],
      absWorkingDir: work,
    });
    const text = result.outputFiles[0].text;
    // Whether the bundle holds the module's files (the entry imports module-files.js).
    if (text.includes('no DecompressionStream')) embedded = true;
    return text;
  } catch (err) {
    if (!err.errors) throw err;
    throw new BuildError(`${name}: ${err.errors.map((e) => (e.location ? e.location.file + ': ' : '') + e.text).join('; ')}`);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// The page's Content-Security-Policy (its meta tag) for the page in one
// file: its scripts and style sheets are inline now, so each is allowed by
// its SHA-256 instead of by 'self'; the rest of the policy stays.
const POLICY = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/i;

function hashesOf(html, element) {
  const found = [];
  const pattern = new RegExp(`<${element}>([\\s\\S]*?)</${element}>`, 'gi');
  let m;
  while ((m = pattern.exec(html)) !== null) found.push(`'sha256-${crypto.createHash('sha256').update(m[1], 'utf8').digest('base64')}'`);
  return found;
}

function ownPolicy(html) {
  const m = POLICY.exec(html);
  if (!m) throw new BuildError('index.html has no Content-Security-Policy meta tag');
  const directives = m[1].split(';').map((d) => d.trim()).filter(Boolean).map((directive) => {
    const [name, ...sources] = directive.split(/\s+/);
    if (name !== 'script-src' && name !== 'style-src') return directive;
    const inline = hashesOf(html, name === 'script-src' ? 'script' : 'style');
    return [name, ...sources.filter((source) => source !== "'self'"), ...inline].join(' ');
  });
  return html.replace(POLICY, () => `<meta http-equiv="Content-Security-Policy" content="${directives.join('; ')}">`);
}

function build() {
  let html = read('index.html').toString('utf8');
  let scripts = 0;

  // Pictures and the like become data: addresses; a link to a file beside
  // the page stops the build (the file is not in kesimo.html).
  html = html.replace(/<(?!script\b|link\b)[a-z][a-z0-9-]*\b[^>]*>/gi, (tag) => tag.replace(
    /\b(src|href|poster)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/gi, (whole, attribute, q2, q1, bare) => {
      const reference = q2 ?? q1 ?? bare;
      if (!isLocal(reference) || reference.startsWith('data:')) return whole;
      if (/^<a\b/i.test(tag)) throw new BuildError(`index.html links to ${reference}, which is not in ${OUTPUT}`);
      return `${attribute}="${escapeAttribute(dataAddress(reference, 'index.html'))}"`;
    }));

  html = html.replace(/<link\b[^>]*>(\n?)/gi, (whole, newline) => {
    const tag = whole.trimEnd();
    const a = attributes(tag);
    const rel = (a.rel || '').toLowerCase().split(/\s+/);
    if (a.href === undefined || !isLocal(a.href)) return whole;
    if (rel.includes('manifest')) return '';
    return replaceLink(tag, a, rel) + newline;
  });
  // A classic script is written in as it is; a module script becomes its
  // bundle (embedded-files.js in it). A script in the page runs where it
  // stands, so one that would run once the page is parsed (a module, or
  // deferred) moves to the end of the body, in its order.
  const deferred = [];
  html = html.replace(/<script\b([^>]*)>\s*<\/script>\n?/gi, (tag, rest) => {
    const a = attributes(`<script${rest}>`);
    if (a.src === undefined) return tag;
    if (!isLocal(a.src)) throw new BuildError(`index.html: the script ${a.src} would be fetched`);
    const name = localName(a.src, 'index.html');
    scripts++;
    const isModule = (a.type || '').toLowerCase() === 'module';
    const inline = `<script>\n${inlineText(isModule ? bundle(name) : read(name).toString('utf8'), 'script', name)}</script>\n`;
    if (!isModule && a.defer === undefined) return inline;
    deferred.push(inline);
    return '';
  });
  if (scripts === 0) throw new BuildError('index.html loads no script');
  if (deferred.length > 0) {
    if (!/<\/body>/i.test(html)) throw new BuildError('index.html has no </body> to put its deferred scripts before');
    html = html.replace(/<\/body>/i, () => deferred.join('') + '</body>');
  }
  html = ownPolicy(html);
  if (!embedded) throw new BuildError(`no module script of index.html imports ${MODULE_FILES_MODULE}`);

  const target = path.join(out, OUTPUT);
  fs.writeFileSync(target + '.tmp', html);
  fs.renameSync(target + '.tmp', target);
  return Buffer.byteLength(html);
}

try {
  const size = build();
  console.log(`single-file/build.js: ${OUTPUT} ${(size / 1024).toFixed(1)} KB`);
} catch (err) {
  if (!(err instanceof BuildError)) throw err;
  console.error(`single-file/build.js: ${err.message}`);
  process.exit(1);
}
