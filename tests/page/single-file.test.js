// kesimo.html, the whole page in one file, plays where nothing can be
// fetched: opened by its file:// address in a fresh profile, or from a
// server that has nothing else, it asks for no other file and reports no
// error; its play folder stays in the browser's storage when the browser is
// closed and opened again.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const s = require('./support');
const { walk } = require('./walking');

const PAGE = 'kesimo.html';
const folderAddress = pathToFileURL(s.WEB).href + '/';

// Every request a page makes is for the page itself or a data:/blob: address.
function watchRequests(page, pageAddress) {
  const others = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!/^(data|blob):/.test(url) && url.replace(/[?#].*$/, '') !== pageAddress) others.push(url.slice(0, 120));
  });
  return others;
}

const places = [
  { name: 'by its file:// address', open: async (use) => use(folderAddress) },
  {
    name: 'from a server holding nothing else',
    open: async (use) => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-single-'));
      fs.copyFileSync(path.join(s.WEB, PAGE), path.join(folder, PAGE));
      const server = await s.startServer(folder);
      try { return await use(server.url); } finally { await server.close(); fs.rmSync(folder, { recursive: true, force: true }); }
    },
  },
  {
    // The hosted page's offline copy in place: its worker hands kesimo.html on to the server.
    name: 'beside the hosted page, after its offline copy is made',
    open: async (use) => {
      const server = await s.startServer(s.WEB);
      try { return await use(server.url); } finally { await server.close(); }
    },
    before: async (browser, url) => {
      const hosted = await s.openGame(browser, url, '/L100');
      await s.waitForScreen(hosted, 'なんばんのケシモ');
      assert.strictEqual(await hosted.evaluate(() => window.kesimoTest.offlineReady()), true);
      await hosted.close();
    },
  },
];

for (const place of places) {
  test(`${PAGE} ${place.name}: the title rows equal the console model's, nothing else is fetched, no error`, async () => {
    const args = ['/L100'];
    const expected = s.nativeTitleRows(args);
    await place.open(async (url) => {
      const browser = await s.launchBrowser();
      try {
        if (place.before) await place.before(browser, url);
        const page = await browser.newPage();
        const problems = s.watchProblems(page);
        const fetched = watchRequests(page, url + PAGE);
        await s.openGame(browser, url, args.join(' '), { page, file: PAGE });
        await s.waitForScreen(page, '問題:たしざん');
        assert.deepStrictEqual(await s.rowsOnceEqual(page, expected), expected);
        assert.strictEqual(await page.evaluate(() => document.title), 'KESIMO');
        assert.strictEqual(await page.evaluate(() => window.kesimoTest.offlineReady()), false);
        assert.deepStrictEqual(fetched, []);
        assert.deepStrictEqual(problems, []);
      } finally {
        await browser.close();
      }
    });
  });
}

test(`${PAGE} from file://: a course by keys, then a collection chosen with Tab is still chosen after the browser is closed and opened again`, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-web-'));
  const problems = [];
  const open = async (browser, args) => {
    const page = await browser.newPage();
    const seen = s.watchProblems(page);
    page.on('close', () => problems.push(...seen));
    return s.openGame(browser, folderAddress, args, { page, file: PAGE });
  };
  const vexDat = (page) => page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/VEX.DAT'))).then(Buffer.from);
  const chosen = fs.readFileSync(path.join(s.ROOT, 'samples', 'SANSU', 'おかね.VEX'));
  try {
    let browser = await s.launchBrowser({ profile });
    try {
      let page = await open(browser, '/L20 /G');
      const { end } = await walk(page, 7, ['ArrowDown']);
      assert.ok(end.includes('ゴール'), end);
      await page.close();
      page = await open(browser, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      await page.keyboard.press('Tab');
      await s.waitForScreen(page, 'いまの問題のジャンル');
      await s.waitForScreen(page, 'おかね');
      assert.ok(await s.pressUntilHighlighted(page, 'ArrowRight', 'おかね'), await s.screenOf(page));
      await page.keyboard.press('Enter');
      await s.waitForScreen(page, '問題:おかね');
      assert.ok((await vexDat(page)).equals(chosen), 'VEX.DAT is not おかね.VEX');
      await page.evaluate(() => window.kesimoTest.saved());
      await page.close();
    } finally {
      await browser.close();
    }
    browser = await s.launchBrowser({ profile });
    try {
      const page = await open(browser, '/L20');
      await s.waitForScreen(page, '問題:おかね');
      assert.ok((await vexDat(page)).equals(chosen), 'VEX.DAT after opening the page again is not おかね.VEX');
      await page.close();
    } finally {
      await browser.close();
    }
    assert.deepStrictEqual(problems, []);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test(`${PAGE} from file://: an own collection taken by upload, KESMO.CFG given by download, courses printed`, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-single-files-'));
  const downloads = path.join(dir, 'downloads');
  fs.mkdirSync(downloads);
  const browser = await s.launchBrowser();
  try {
    const page = await browser.newPage();
    const problems = s.watchProblems(page);
    await s.countPrintDialogs(page);
    await s.openGame(browser, folderAddress, '/L20', { page, file: PAGE });
    await s.waitForScreen(page, '問題:たしざん');

    const own = await s.uploadCollection(page, dir, 'doubutsu.txt', s.collectionText());
    assert.match(own.result, /いれました/, JSON.stringify(own));
    assert.match(own.own.join(' '), /どうぶつ/);

    // A real download into a folder of the test's, compared with the play folder's file.
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.waitForFunction(() => { try { window.kesimoTest.module.FS.stat('/play/KESMO.CFG'); return true; } catch (e) { return false; } },
      { timeout: s.WAIT_MS });
    const written = Buffer.from(await page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/KESMO.CFG'))));
    await page.click('#cfg-download');
    const downloaded = path.join(downloads, 'KESMO.CFG');
    for (const started = Date.now(); !fs.existsSync(downloaded) && Date.now() - started < s.WAIT_MS;) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(fs.existsSync(downloaded), 'KESMO.CFG was not downloaded');
    assert.ok(fs.readFileSync(downloaded).equals(written), 'the downloaded KESMO.CFG differs from the play folder\'s');

    await s.printCourses(page, '-3');
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
