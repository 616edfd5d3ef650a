// The web edition's figures, measured in headless Chromium in one run:
//   - what the page loads (every file of the service worker's list), gzip -9;
//   - the title screen on a first visit (a fresh profile: nothing cached,
//     nothing stored) and on a later visit, from the page's navigation start;
//   - timer callbacks while the game waits at the course prompt;
//   - the page's JavaScript heap over a whole course;
//   - kesimo.html, the page in one file: its size as it lies on a disk, and
//     its title screen opened by its file:// address;
//   - an upload of a collection in the panel with 1,000 own collections
//     there, from the file chosen to the panel's answer;
//   - the title screen on a first visit in WebKit (WebKitGTK's MiniBrowser
//     over WebDriver, webkit.js) and in Firefox (firefox-esr through
//     puppeteer-core's WebDriver BiDi), where they are installed, and what
//     WebKit's first visit asks of the server, with a fresh profile kept on
//     disk and in an automated session (no HTTP cache).
//   node tests/page/bench.js [--quick]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const s = require('./support');
const { walk } = require('./walking');
const e = require('./editing');

const quick = process.argv.includes('--quick');
const median = (values) => { const v = [...values].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const rows = [];
const row = (figure, measured, target, met) => rows.push({ figure, measured, target, met: met ? 'yes' : '**no**' });

function buildFiles() {
  const sw = fs.readFileSync(path.join(s.WEB, 'sw.js'), 'utf8');
  const list = /\bFILES\s*=\s*(\[.*?\]\])/.exec(sw);
  if (!list) throw new Error('sw.js has no file list: run make web');
  return JSON.parse(list[1]).map(([file]) => file).concat(['sw.js']);
}

// In the page from its start: on every animation frame, whether the title
// is on the screen (the game's screen, or the text of the element `id`); the
// end of the first frame that shows it (the first task after it) is kept as
// window.__kesimoTitleAt, from navigation start. The page times itself, so
// the driver's round trips and its own scripts are no part of the figure.
function watchTitle(id) {
  const text = () => (id ? (document.getElementById(id) || {}).textContent
    : window.kesimoTest && window.kesimoTest.module && window.kesimoTest.screenRows().join('\n'));
  const look = () => {
    if (!String(text() || '').includes('なんばんのケシモ')) { window.requestAnimationFrame(look); return; }
    const after = new MessageChannel();
    after.port1.onmessage = () => { window.__kesimoTitleAt = performance.now(); };
    after.port2.postMessage(0);
  };
  window.requestAnimationFrame(look);
}

// The later visit's reference: the page as it was built at that commit
// (the one its later visit was first found slow on), its later visits
// timed by tests/page/later-visit.js alternately with this build's on an
// idle machine (median). The target is half of it.
const LATER_VISIT_REFERENCE = { build: 'e63e1b2', ms: 182 };

// Watches a page for its title (watchTitle) from its next load on.
function watchTitleOf(page, id) {
  return page.evaluateOnNewDocument(watchTitle, id || '');
}

async function titleTime(page) {
  await page.waitForFunction(() => window.__kesimoTitleAt !== undefined, { timeout: s.WAIT_MS });
  return page.evaluate(() => window.__kesimoTitleAt);
}

// The times from navigation start to the end of the first frame showing
// the title screen (or the element `id` holding its text) over `count`
// reloads of the page.
async function titleTimesOnReloads(page, count, id) {
  const watch = await watchTitleOf(page, id);
  const times = [];
  for (let i = 0; i < count; i++) {
    await page.reload({ waitUntil: 'domcontentloaded' });
    times.push(await titleTime(page));
  }
  await page.removeScriptToEvaluateOnNewDocument(watch.identifier);
  return times;
}

// Their median over the bench's reloads.
async function titleOnReloads(page, id) {
  return median(await titleTimesOnReloads(page, quick ? 3 : 9, id));
}

// An upload with 1,000 own collections stored, two ways (medians): its
// work (the module's storing of the file and the panel's list shown again,
// timed around the calls an upload makes), and the time from the file
// chosen in the panel's input to the panel's answer, which also waits for
// the browser's storage.
async function uploadAmongThousand(browser, url) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-bench-'));
  try {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    const text = s.collectionText({}, 'MANY');
    const uploads = quick ? 3 : 7;
    const work = await page.evaluate(async (collection, count) => {
      const m = window.kesimoTest.module;
      m.kesimo.storeCollection(collection, 'MANY');
      for (let n = 2; n <= 1000; n++) {
        m.FS.writeFile('/play/MINE/M' + n + '.VEX', m.kesimo.convertCollection(collection.replace('いぬ', 'いぬ' + n)).bytes);
      }
      const panel = await import('./panel.js');
      panel.showOwnCollections();
      if (m.kesimo.listOwnCollections().length !== 1000) throw new Error('not 1000 own collections');
      const times = [];
      for (let i = 0; i < count; i++) {
        const bytes = new TextEncoder().encode(collection.replace('いぬ', 'うま' + i));
        const start = performance.now();
        const answer = m.kesimo.storeCollection(bytes, 'W' + i + '.txt');
        panel.showOwnCollections();
        times.push(performance.now() - start);
        if (!answer.ok || answer.already) throw new Error(JSON.stringify(answer));
      }
      await window.kesimoTest.saved();
      return times;
    }, text, uploads);
    await page.evaluate(() => {
      const input = document.getElementById('import-file');
      window.__uploadTimes = [];
      input.addEventListener('change', () => {
        const start = performance.now();
        const result = document.getElementById('import-result');
        const watch = new MutationObserver(() => {
          if (!/いれました|いれられません|あります|のこせません/.test(result.textContent)) return;
          watch.disconnect();
          window.__uploadTimes.push(performance.now() - start);
        });
        watch.observe(result, { childList: true, characterData: true, subtree: true });
      }, { capture: true });
    });
    for (let i = 0; i < uploads; i++) {
      const answer = await s.uploadCollection(page, dir, `UP${i}.txt`, text.replace('いぬ', 'ねこ' + i));
      if (!/いれました/.test(answer.result)) throw new Error(answer.result);
    }
    const whole = await page.evaluate(() => window.__uploadTimes);
    await page.close();
    return { work: median(work), whole: median(whole) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
// Main-thread work of keys typed into a field, from a Chromium trace: for
// each key (100 ms apart), every task of the page's main thread from the
// key's arrival to the next key's, summed (work: the key's handling, the
// frame it paints, what it leaves for later), and the end of the first
// frame painted after the key (latency); medians over the keys.
const KEY_TRACE = ['devtools.timeline', 'disabled-by-default-devtools.timeline'];

function mainThreadTasks(events) {
  const byThread = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || typeof e.dur !== 'number') continue;
    const key = e.pid + ':' + e.tid;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  for (const list of byThread.values()) {
    if (!list.some((e) => e.name === 'EventDispatch' && e.args && e.args.data && e.args.data.type === 'keydown')) continue;
    list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const tasks = [];
    for (const e of list) {
      const top = tasks[tasks.length - 1];
      if (top && e.ts < top.ts + top.dur) { top.names.add(e.name); if (e.name === 'EventDispatch') top.types.add(e.args.data.type); continue; }
      tasks.push({ ts: e.ts, dur: e.dur, cpu: typeof e.tdur === 'number' ? e.tdur : e.dur, names: new Set([e.name]), types: new Set() });
    }
    return tasks;
  }
  throw new Error('no thread dispatched the keys');
}

async function keyWork(page, selector, keys) {
  await page.focus(selector);
  await page.tracing.start({ categories: KEY_TRACE });
  for (const key of keys) {
    await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  const tasks = mainThreadTasks(trace.traceEvents);
  const work = [];
  const wall = [];
  const latency = [];
  const starts = tasks.map((t, i) => i).filter((i) => tasks[i].types.has('keydown'));
  for (let n = 0; n < starts.length; n++) {
    const first = starts[n];
    const next = n + 1 < starts.length ? starts[n + 1] : tasks.length;
    const frame = tasks.slice(first, next).find((t) => t.names.has('Paint'));
    if (!frame) continue;
    work.push(tasks.slice(first, next).reduce((sum, t) => sum + t.cpu, 0) / 1000);
    wall.push(tasks.slice(first, next).reduce((sum, t) => sum + t.dur, 0) / 1000);
    latency.push((frame.ts + frame.dur - tasks[first].ts) / 1000);
  }
  if (work.length < keys.length / 2) throw new Error(`only ${work.length} of ${keys.length} keys painted`);
  return { work: median(work), wall: median(wall), latency: median(latency) };
}

// A plain page of the title screen's 25 rows of 80 columns in a <pre>
// (the rows as the game shows them), served the same way, and its later
// visits timed as the game's are.
async function plainTitleOnReloads(browser, rows) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-bench-pre-'));
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><html lang="ja"><meta charset="utf-8"><title>KESIMO</title>' +
    '<body style="background:#000;color:#aaa"><pre id="title">' + rows.map(escape).join('\n') + '</pre></body></html>\n');
  const server = await s.startServer(dir);
  try {
    const page = await browser.newPage();
    await page.goto(server.url, { waitUntil: 'load' });
    const time = await titleOnReloads(page, 'title');
    await page.close();
    return time;
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The scripts a page loaded that it did not ask for from the start (a
// <script>, a preload or modulepreload link): each is found only once the
// script importing it runs.
function filesFoundLate(page) {
  return page.evaluate(() => {
    const asked = new Set([...document.querySelectorAll('link[rel=preload], link[rel=modulepreload], script[src]')]
      .map((element) => element.href || element.src));
    return performance.getEntriesByType('resource')
      .filter((entry) => /\.js$/.test(new URL(entry.name).pathname) && !asked.has(entry.name))
      .map((entry) => new URL(entry.name).pathname.split('/').pop());
  });
}

// The editor's work per key in a question field of a 25-question
// collection, and the same keys in a plain page with one plain field.
async function editorKeys(browser, url) {
  const keys = Array.from({ length: quick ? 10 : 60 }, (_, i) => (i % 2 ? 'Backspace' : 'a'));
  const page = await s.openGame(browser, url, '/L20');
  await s.waitForScreen(page, 'なんばんのケシモ');
  await e.openEditor(page, '#editor-new');
  await e.fillRows(page, 1);
  const editor = await keyWork(page, '#editor-q13', keys);
  await page.close();
  const plain = await browser.newPage();
  await plain.setContent('<!DOCTYPE html><meta charset="utf-8"><label>もんだい <input id="plain"></label>');
  const field = await keyWork(plain, '#plain', keys);
  await plain.close();
  return { editor, field };
}

// The first visit in the other engines, each in a fresh profile: the title
// screen's time from navigation start (medians), and WebKit's requests on
// its first visit until the offline copy is ready (in a profile kept on disk
// and in an automated session).
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';

async function firstVisitWebKit(server, files) {
  if (!fs.existsSync(process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver')) {
    row('Title screen on a first visit in WebKit', 'not measured (no WebKitWebDriver)', '< 500 ms', false);
    return;
  }
  const wk = require('./webkit');
  const times = [];
  let asked = null;
  let version = '';
  for (let i = 0; i < (quick ? 1 : 3); i++) {
    const { driver, close } = await wk.launchWebKit();
    try {
      version = (await driver.getCapabilities()).get('browserVersion');
      const from = server.requests.length;
      await driver.get(server.url);
      // Polled in the page on each frame; a title there before the first
      // look gives that look's time (late by at most the page's load).
      times.push(await wk.inPage(driver, `return new Promise((resolve) => {
        const look = () => (window.kesimoTest && window.kesimoTest.module &&
          window.kesimoTest.screenRows().join('\\n').includes('なんばんのケシモ') ? resolve(performance.now()) : requestAnimationFrame(look));
        look();
      });`));
      if (!asked && await wk.inPage(driver, 'return window.kesimoTest.offlineReady();')) asked = server.requests.slice(from);
    } finally {
      await close();
    }
  }
  const time = median(times);
  row(`Title screen on a first visit in WebKit (WebKitGTK ${version}), from navigation start`, `${time.toFixed(0)} ms`, '< 500 ms', time < 500);
  // The first visit as a browser on a phone or tablet makes it: a fresh
  // profile kept on disk (an HTTP cache), the server sending ETags.
  let kept = null;
  const { driver, close } = await wk.launchWebKit({ keptProfile: true });
  try {
    const from = server.requests.length;
    await driver.get(server.url);
    await wk.waitForScreen(driver, 'なんばんのケシモ');
    if (await wk.inPage(driver, 'return window.kesimoTest.offlineReady();')) kept = server.requests.slice(from);
  } finally {
    await close();
  }
  const sizeOf = (address) => {
    const file = path.join(s.WEB, address.endsWith('/') ? address + 'index.html' : address);
    return fs.existsSync(file) ? fs.statSync(file).size : 0;
  };
  const askedRow = (kind, requests) => {
    if (!requests) {
      row(`What WebKit asks of the server on a first visit (${kind})`, 'not measured (no offline copy made)', `each file once (${files.length})`, false);
      return;
    }
    const bytes = requests.reduce((sum, address) => sum + sizeOf(address), 0);
    const twice = new Set(requests.filter((file, at) => requests.indexOf(file) !== at)).size;
    row(`What WebKit asks of the server on a first visit (${kind})`,
      `${requests.length} requests, ${(bytes / 1048576).toFixed(2)} MB; ${twice} files twice`, `each file once (${files.length})`, twice === 0);
  };
  askedRow('a fresh profile kept on disk, as on an iPad', kept);
  askedRow('an automated session: no HTTP cache', asked);
}

async function firstVisitFirefox(server) {
  if (!fs.existsSync(FIREFOX)) {
    row('Title screen on a first visit in Firefox', `not measured (no ${FIREFOX})`, '< 500 ms', false);
    return;
  }
  const puppeteer = require('puppeteer-core');
  const times = [];
  let version = '';
  for (let i = 0; i < (quick ? 1 : 3); i++) {
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true });
    try {
      version = await browser.version();
      const page = await browser.newPage();
      // Timed in the page, as in Chromium (the driver's polling over
      // WebDriver BiDi sees the title up to 100 ms after its frame).
      await watchTitleOf(page);
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      times.push(await titleTime(page));
    } finally {
      await browser.close();
    }
  }
  const time = median(times);
  row(`Title screen on a first visit in Firefox (${version}), from navigation start`, `${time.toFixed(0)} ms`, '< 500 ms', time < 500);
}

async function firstVisitsElsewhere() {
  const server = await s.startServer(s.WEB);
  try {
    await firstVisitWebKit(server, buildFiles());
    await firstVisitFirefox(server);
  } finally {
    await server.close();
  }
}

async function main() {
  // Sizes.
  let total = 0;
  const sizes = [];
  for (const file of buildFiles()) {
    const bytes = fs.readFileSync(path.join(s.WEB, file));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    total += gz;
    sizes.push(`${file} ${(gz / 1024).toFixed(1)} KB`);
  }
  row('Everything the page loads, gzip -9 (no fonts)', `${(total / 1024).toFixed(1)} KB`, '< 250 KB', total < 250 * 1024);
  const single = fs.statSync(path.join(s.WEB, 'kesimo.html')).size;
  row('kesimo.html, the page in one file (as it is, not compressed)', `${single.toLocaleString('en')} bytes`, '< 1 MB (1,000,000 bytes)', single < 1000 * 1000);

  // First visits, each in a browser of its own.
  const firsts = [];
  const server = await s.startServer(s.WEB);
  try {
    for (let i = 0; i < (quick ? 1 : 3); i++) {
      const browser = await s.launchBrowser();
      try {
        const page = await browser.newPage();
        await watchTitleOf(page);
        await page.goto(server.url, { waitUntil: 'domcontentloaded' });
        firsts.push(await titleTime(page));
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
  const first = median(firsts);
  row('Title screen on a first visit (nothing cached or stored), from navigation start', `${first.toFixed(0)} ms`, '< 500 ms', first < 500);

  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url);
    await s.waitForScreen(page, 'なんばんのケシモ');
    // Later visits.
    const title = await titleOnReloads(page);
    const half = LATER_VISIT_REFERENCE.ms / 2;
    row('Title screen on a later visit, from navigation start', `${title.toFixed(0)} ms`,
      `≤ ${half.toFixed(0)} ms (half of ${LATER_VISIT_REFERENCE.ms} ms, the page of ${LATER_VISIT_REFERENCE.build} timed the same way)`, title <= half);
    const late = await filesFoundLate(page);
    row('Scripts a later visit finds only as it goes (index.html does not ask for them at once)', late.join(', ') || 'none', 'none', late.length === 0);
    const plainTitle = await plainTitleOnReloads(browser, await page.evaluate(() => window.kesimoTest.screenRows()));
    row('A plain page with the title\'s 25 × 80 characters in a <pre>, a later visit the same way', `${plainTitle.toFixed(0)} ms`, '(for comparison)', true);
    // kesimo.html from the disk: the module's files unpacked from the page
    // itself at every visit.
    await page.goto(`${pathToFileURL(s.WEB).href}/kesimo.html`, { waitUntil: 'domcontentloaded' });
    const singleTitle = await titleOnReloads(page);
    row('Title screen of kesimo.html by its file:// address, from navigation start', `${singleTitle.toFixed(0)} ms`, '< 1000 ms', singleTitle < 1000);
    await page.close();

    // Timers while waiting, and the heap over a whole course.
    const idle = await browser.newPage();
    await idle.evaluateOnNewDocument(() => {
      const counts = { n: 0 };
      window.__timerCounts = counts;
      for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
        const original = window[name];
        window[name] = function (callback, ...rest) {
          if (typeof callback !== 'function') return original.call(this, callback, ...rest);
          return original.call(this, function (...args) { counts.n++; return callback.apply(this, args); }, ...rest);
        };
      }
    });
    await s.openGame(browser, url, '/L20 /G', { page: idle });
    await s.waitForScreen(idle, 'なんばんのケシモ');
    await idle.waitForFunction(() => document.getElementById('live').textContent.includes('なんばんのケシモ'), { timeout: s.WAIT_MS });
    const seconds = quick ? 2 : 5;
    const before = await idle.evaluate(() => window.__timerCounts.n);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = await idle.evaluate(() => window.__timerCounts.n);
    const perSecond = (after - before) / seconds;
    row(`Timer callbacks at the course prompt (${seconds} s)`, `${perSecond.toFixed(1)} per s`, '0', after === before);
    let heap = (await idle.metrics()).JSHeapUsedSize;
    const { end } = await walk(idle, 7, ['ArrowDown']);
    heap = Math.max(heap, (await idle.metrics()).JSHeapUsedSize);
    row(`JavaScript heap, a whole course (${end.includes('ゴール') ? 'to the goal' : 'to its end'})`, `${(heap / 1048576).toFixed(2)} MiB`, '< 10 MiB', heap < 10 * 1048576);
  });

  await s.withGame(async ({ browser, url }) => {
    const upload = await uploadAmongThousand(browser, url);
    row('An upload\'s work with 1,000 own collections (stored by the module, the list shown again)', `${upload.work.toFixed(1)} ms`, '< 50 ms', upload.work < 50);
    row('The same upload from the file chosen to the panel\'s answer (with the browser\'s storage)', `${upload.whole.toFixed(1)} ms`, '< 250 ms', upload.whole < 250);
  });

  await s.withGame(async ({ browser, url }) => {
    const keys = await editorKeys(browser, url);
    row('A key in a question field of the editor with 25 questions: main-thread work to the next frame', `${keys.editor.work.toFixed(1)} ms`, '< 8 ms', keys.editor.work < 8);
    row('The same key in a plain page with one plain field', `${keys.field.work.toFixed(1)} ms`, '(for comparison)', true);
    row('The editor\'s next frame ends after the key (main thread)', `${keys.editor.latency.toFixed(1)} ms`, '(plain field: ' + keys.field.latency.toFixed(1) + ' ms)', true);
  });
  await firstVisitsElsewhere();

  console.log('Files (gzip -9): ' + sizes.join(', '));
  console.log('');
  console.log('| Figure | Measured | Target | Met |');
  console.log('|---|---|---|---|');
  for (const r of rows) console.log(`| ${r.figure} | ${r.measured} | ${r.target} | ${r.met} |`);
}

// tests/page/later-visit.js times later visits with these.
module.exports = { median, titleTimesOnReloads };

if (require.main === module) main().catch((err) => { console.error(err); process.exit(1); });
