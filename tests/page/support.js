// Shared pieces of the browser tests: the built folder, a static server, a
// headless Chromium with a fresh profile, and waits on the page's own
// interface (window.kesimoTest).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const puppeteer = require('puppeteer-core');
const { startServer } = require('./static-server');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(ROOT, process.env.KESIMO_WEB || 'build-web');
const NATIVE = path.resolve(ROOT, process.env.KESIMO_BUILD || 'build');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const WAIT_MS = Number(process.env.KESIMO_WAIT_MS || 30000);

// A browser with a profile of its own (so IndexedDB and the service worker
// start empty), removed again by close(). With `profile` (a folder) the
// browser uses that one and close() keeps it, for a browser opened again on
// the same storage.
async function launchBrowser({ profile: given } = {}) {
  const profile = given || fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-web-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage', '--lang=ja',
      '--window-size=1000,800'],
    defaultViewport: { width: 1000, height: 800 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close().catch(() => {});
    if (!given) fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the game at `url` (query `args` as the command line when given;
// `file` names the page in that folder, index.html unless told).
async function openGame(browser, url, args, options = {}) {
  const page = options.page || await browser.newPage();
  page.on('pageerror', (err) => console.error('page error:', err.message));
  if (options.beforeLoad) await options.beforeLoad(page);
  const file = options.file || 'index.html';
  const address = args === undefined ? (options.file ? url + file : url) : `${url}${file}?args=${encodeURIComponent(args)}`;
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.args !== undefined && window.kesimoTest.module, { timeout: WAIT_MS });
  return page;
}

// Waits until the screen (25 rows joined by "\n") holds `text` (a string or
// a RegExp); returns the rows. Polls on animation frames: the page paints
// on the frame after each change.
async function waitForScreen(page, text, timeout = WAIT_MS) {
  const pattern = text instanceof RegExp ? { source: text.source, flags: text.flags } : { plain: text };
  try {
    await page.waitForFunction((p) => {
      const screen = window.kesimoTest.screenRows().join('\n');
      return p.plain !== undefined ? screen.includes(p.plain) : new RegExp(p.source, p.flags).test(screen);
    }, { timeout, polling: 'raf' }, pattern);
  } catch (err) {
    throw new Error(`screen never showed ${text}:\n${await screenOf(page)}`);
  }
  return page.evaluate(() => window.kesimoTest.screenRows());
}

async function waitUntilScreen(page, predicateSource, arg, timeout = WAIT_MS) {
  try {
    await page.waitForFunction(predicateSource, { timeout, polling: 'raf' }, arg);
  } catch (err) {
    throw new Error(`${err.message}; the screen:\n${await screenOf(page)}`);
  }
  return page.evaluate(() => window.kesimoTest.screenRows());
}

async function screenOf(page) {
  try { return (await page.evaluate(() => window.kesimoTest.screenRows())).join('\n'); } catch (e) { return `(no screen: ${e.message})`; }
}

// Presses `key` until `check(screenText)` holds (some prompts throw away
// keys typed while they are drawn); the screen is re-read after each press.
async function pressUntil(page, key, check, tries = 20) {
  for (let i = 0; i < tries; i++) {
    if (check(await screenOf(page))) return true;
    await page.keyboard.press(key);
    try {
      await page.waitForFunction((fn) => new Function('s', `return (${fn})(s)`)(window.kesimoTest.screenRows().join('\n')),
        { timeout: 700, polling: 'raf' }, check.toString());
      return true;
    } catch (e) { /* press again */ }
  }
  return check(await screenOf(page));
}

// The middle of a cell (1-based) in the page's coordinates.
async function cellCentre(page, column, row) {
  return page.evaluate((c, r) => {
    const rect = document.getElementById('screen').getBoundingClientRect();
    return { x: rect.left + (c - 0.5) * rect.width / 80, y: rect.top + (r - 0.5) * rect.height / 25 };
  }, column, row);
}

// The 1-based column of `text` in a row as a console shows it (a character
// other than ASCII and half-width katakana takes two columns).
function columnOf(row, text) {
  const at = row.indexOf(text);
  if (at < 0) return -1;
  let column = 1;
  for (const ch of row.slice(0, at)) {
    const code = ch.codePointAt(0);
    column += (code < 0x80 || (code >= 0xff61 && code <= 0xff9f)) ? 1 : 2;
  }
  return column;
}

// In the page: whether `n` is shown highlighted (the chooser draws the
// cursor's entry in reverse video): its first cell's colours differ from the
// plain list's.
function isHighlighted(n) {
  const rows = window.kesimoTest.screenRows();
  const r = rows.findIndex((row) => row.includes(n));
  if (r < 0) return false;
  let column = 0;
  for (const ch of rows[r].slice(0, rows[r].indexOf(n))) column += ch.codePointAt(0) < 0x80 || (ch.codePointAt(0) >= 0xff61 && ch.codePointAt(0) <= 0xff9f) ? 1 : 2;
  return window.kesimoTest.module.kesimo.screenCells()[(r * 80 + column) * 4 + 3] !== 0;
}

async function highlighted(page, name) {
  return page.evaluate(isHighlighted, name);
}

async function pressUntilHighlighted(page, key, name) {
  for (let i = 0; i < 12; i++) {
    if (await highlighted(page, name)) return true;
    await page.keyboard.press(key);
    try {
      await page.waitForFunction(isHighlighted, { timeout: 700, polling: 'raf' }, name);
      return true;
    } catch (e) { /* press again */ }
  }
  return highlighted(page, name);
}

async function withGame(fn, { serve = WEB } = {}) {
  const server = await startServer(serve);
  const browser = await launchBrowser();
  try {
    return await fn({ server, browser, url: server.url });
  } finally {
    await browser.close();
    await server.close();
  }
}

// The rows of the console model (kesimo-screen) for the native game's bytes
// with `args` in a fresh copy of the sample play folder: on pipes the game
// runs until its input ends, and the model keeps the last screen, the title
// with the course prompt.
function nativeTitleRows(args) {
  const play = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-title-'));
  try {
    fs.cpSync(path.join(ROOT, 'samples'), play, { recursive: true });
    const bytes = execFileSync(path.join(NATIVE, 'kesimo'), args, { cwd: play, input: '', timeout: 20000 });
    const rows = execFileSync(path.join(NATIVE, 'kesimo-screen'), [], { input: bytes, timeout: 20000 }).toString('utf8');
    return rows.replace(/\n$/, '').split('\n');
  } finally {
    fs.rmSync(play, { recursive: true, force: true });
  }
}

// The page the native game prints for `course` (a negative course number,
// with `args`) in a fresh copy of the sample play folder, as it appends it
// to PRN.TXT: its 48 lines (Shift-JIS read as UTF-8, without their CR LF).
// The game runs on pipes; the paper prompt throws away keys typed while it
// appears, so Enter is pressed until the page is there.
async function nativePrintedLines(args, course) {
  const play = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-prn-'));
  const game = spawn(path.join(NATIVE, 'kesimo'), args, {
    cwd: play, env: { ...process.env, KESIMO_PRINTER: 'PRN.TXT' }, stdio: ['pipe', 'pipe', 'ignore'],
  });
  try {
    fs.cpSync(path.join(ROOT, 'samples'), play, { recursive: true });
    const ended = new Promise((resolve) => game.on('exit', resolve));
    const output = [];
    game.stdout.on('data', (chunk) => output.push(chunk));
    game.stdin.on('error', () => {});
    const shown = () => new TextDecoder('shift_jis').decode(Buffer.concat(output));
    const prn = path.join(play, 'PRN.TXT');
    const printed = () => fs.existsSync(prn) && fs.readFileSync(prn).includes(0x0c);
    const deadline = Date.now() + WAIT_MS;
    const waitFor = async (done, ms) => {
      const until = Math.min(Date.now() + ms, deadline);
      while (!done() && Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 20));
      return done();
    };
    await waitFor(() => shown().includes('なんばんのケシモでゲームする'), WAIT_MS);
    game.stdin.write(course + '\r');
    assert.ok(await waitFor(() => shown().includes('Ｂ５縦用紙をセットして'), WAIT_MS), shown());
    for (let wait = 250; !printed() && Date.now() < deadline; wait = Math.min(wait * 2, 4000)) {
      game.stdin.write('\r');
      await waitFor(printed, wait);
    }
    assert.ok(printed(), 'the native game printed no page');
    game.stdin.end();
    await Promise.race([ended, waitFor(() => false, WAIT_MS)]);
    const lines = new TextDecoder('shift_jis').decode(fs.readFileSync(prn)).split('\r\n');
    assert.deepStrictEqual(lines.slice(48), ['\f']);
    return lines.slice(0, 48);
  } finally {
    game.kill();
    fs.rmSync(play, { recursive: true, force: true });
  }
}

// The screen's rows once they equal `expected` (the prompt's cursor is the
// last thing drawn), or as they are after a while, for the assertion's
// message.
async function rowsOnceEqual(page, expected) {
  return waitUntilScreen(page, (want) => window.kesimoTest.screenRows().join('\n') === want, expected.join('\n'), 10000)
    .catch(() => page.evaluate(() => window.kesimoTest.screenRows()));
}

// A collection in UTF-8 (as an editor saves it): a header line with the
// title, then 25 records of five lines; `answers[k]` overrides record k+1's
// answer line.
function collectionText(answers = {}, title = 'どうぶつ') {
  const lines = [`※1 ${title} 1ねんせい わたし`];
  for (let k = 0; k < 25; k++) {
    lines.push('いぬの なきごえは？', 'わんわん', 'にゃあ', 'もう', answers[k] !== undefined ? answers[k] : '1');
  }
  return lines.join('\n') + '\n';
}

// Uploads `text` as the own collection `name` (written in `dir`) through the
// panel's file input; resolves to what the panel then shows.
async function uploadCollection(page, dir, name, text) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  await page.evaluate(() => { document.getElementById('panel').open = true; document.getElementById('import-result').textContent = ''; });
  const input = await page.$('#import-file');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.getElementById('import-result').textContent !== '', { timeout: WAIT_MS });
  return page.evaluate(() => ({
    result: document.getElementById('import-result').textContent,
    findings: [...document.querySelectorAll('#findings li')].map((li) => li.textContent),
    own: [...document.querySelectorAll('#own li')].map((li) => li.textContent),
  }));
}

// The own collections as the module holds them: [{name, title, bytes}].
function ownCollectionFiles(page) {
  return page.evaluate(() => {
    const m = window.kesimoTest.module;
    return m.kesimo.listOwnCollections().map((o) => ({ name: o.name, title: o.title, bytes: Array.from(m.kesimo.ownCollectionBytes(o.name)) }));
  });
}

// From the next document on, the page's print dialog is only counted
// (window.__printCalls); headless Chromium has none to open.
async function countPrintDialogs(page) {
  await page.evaluateOnNewDocument(() => {
    window.__printCalls = 0;
    window.print = () => { window.__printCalls++; };
  });
}

// The negative `course` typed at the title, the paper prompt taken: the page
// asks once for the print dialog and the game comes back to the title;
// resolves to the text of the laid-out page's 48 lines.
async function printCourses(page, course) {
  await waitForScreen(page, 'なんばんのケシモ');
  await page.keyboard.type(course);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Ｂ５縦用紙をセットして');
  // The prompt throws away keys typed while it appears: Enter until taken.
  let printed = false;
  for (let i = 0; i < 10 && !printed; i++) {
    await page.keyboard.press('Enter');
    printed = await page.waitForFunction(() => window.__printCalls > 0, { timeout: 1500 }).then(() => true, () => false);
  }
  assert.ok(printed, await screenOf(page));
  assert.strictEqual(await page.evaluate(() => window.__printCalls), 1);
  // The game goes on: back at the title.
  await waitForScreen(page, 'なんばんのケシモ');
  const lines = await page.evaluate(() => [...document.querySelectorAll('#print .line')].map((l) => l.textContent));
  assert.strictEqual(lines.length, 48);
  assert.ok(lines.some((l) => l.includes('┃')), lines.join('\n'));
  return lines;
}

// Everything a page reports as wrong from now on: console errors and
// warnings (also the browser's own, such as a blocked fetch), uncaught
// exceptions and failed requests; the returned list fills as they come.
function watchProblems(page) {
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning') problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
  page.on('requestfailed', (request) => problems.push(`failed request: ${request.url().slice(0, 120)}`));
  return problems;
}

async function screenshot(page, name) {
  const dir = path.join(WEB, 'screenshots');
  fs.mkdirSync(dir, { recursive: true });
  // The screen alone, once its latest change is painted.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const canvas = await page.$('#screen');
  await canvas.screenshot({ path: path.join(dir, name) });
}

module.exports = {
  ROOT, WEB, NATIVE, WAIT_MS, launchBrowser, openGame, waitForScreen, waitUntilScreen, screenOf, pressUntil,
  cellCentre, columnOf, withGame, screenshot, startServer, highlighted, pressUntilHighlighted, nativeTitleRows, rowsOnceEqual, watchProblems, collectionText,
  uploadCollection, ownCollectionFiles, countPrintDialogs, printCourses, nativePrintedLines,
};
