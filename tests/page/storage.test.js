// The play folder in the browser's storage when the storage is full, missing
// or silent, and shared by several tabs of one browser.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const ownNames = (page) => page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections().map((c) => c.name).sort());
const notice = (page) => page.evaluate(() => { const n = document.getElementById('page-notice'); return n.hidden ? '' : n.textContent; });
const vexDat = (page) => page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/VEX.DAT')));

async function withUploads(fn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-storage-'));
  try {
    await s.withGame((game) => fn(game, dir));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('a full storage: the upload is said not kept, and the play folder stays as it was', async () => {
  await withUploads(async ({ browser, url }, dir) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    const kept = await s.uploadCollection(page, dir, 'KEEP.txt', s.collectionText({}, 'のこる'));
    assert.match(kept.result, /いれました/, JSON.stringify(kept));
    const before = await ownNames(page);
    assert.strictEqual(before.length, 1);

    await page.evaluate(() => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    const full = await s.uploadCollection(page, dir, 'FULL.VEX', s.collectionText({}, 'いっぱい'));
    assert.match(full.result, /「FULL\.VEX」を のこせませんでした/, JSON.stringify(full));
    assert.match(full.result, /いっぱい/);
    assert.doesNotMatch(full.result, /いれました/);
    assert.deepStrictEqual(await ownNames(page), before);

    // Opened again: what was there before, no more.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, '問題:たしざん');
    assert.deepStrictEqual(await ownNames(page), before);
    assert.strictEqual(await notice(page), '');
  });
});

test('no IndexedDB: the game plays with the samples and the page says nothing is kept', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20', { beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete window.indexedDB; }) });
    assert.strictEqual(await page.evaluate(() => typeof indexedDB), 'undefined');
    await s.waitForScreen(page, '問題:たしざん');
    assert.match(await notice(page), /のこりません/);
  });
});

test('a storage that never answers: the page says so, and plays without saving when asked', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => { IDBFactory.prototype.open = function () { return {}; }; }),
    });
    await page.waitForSelector('#play-unsaved', { visible: true, timeout: s.WAIT_MS });
    assert.match(await notice(page), /こたえません/);
    assert.ok(!(await s.screenOf(page)).includes('たしざん'));
    await page.click('#play-unsaved');
    await s.waitForScreen(page, '問題:たしざん');
    assert.match(await notice(page), /ほぞんしないで あそびます/);
    assert.strictEqual(await page.$eval('#play-unsaved', (b) => b.hidden), true);
  });
});

test('the syncs of one page run one at a time', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.__syncs = { now: 0, most: 0 };
        const open = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (...args) {
          const transaction = open.apply(this, args);
          if (args[1] === 'readwrite') {
            window.__syncs.now++;
            window.__syncs.most = Math.max(window.__syncs.most, window.__syncs.now);
            const over = () => { window.__syncs.now--; };
            transaction.addEventListener('complete', over);
            transaction.addEventListener('abort', over);
          }
          return transaction;
        };
      }),
    });
    await s.waitForScreen(page, '問題:たしざん');
    const answers = await page.evaluate(async () => {
      const m = window.kesimoTest.module;
      const runs = [];
      for (let i = 0; i < 6; i++) {
        m.FS.writeFile('/play/SYNC' + i + '.TXT', 'x' + i);
        runs.push(m.kesimo.savePlayFolder());
      }
      return Promise.all(runs).then(() => window.__syncs);
    });
    assert.strictEqual(answers.most, 1, JSON.stringify(answers));
    assert.strictEqual(answers.now, 0);
  });
});

test('two tabs keep each other\'s files, and a later save of one keeps the other\'s new VEX.DAT', async () => {
  await withUploads(async ({ browser, url }, dir) => {
    const tabA = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(tabA, '問題:たしざん');
    const tabB = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(tabB, '問題:たしざん');

    // A tab in the background paints no frames: each is brought to the
    // front before it is used (and reads the folder again then).
    await tabA.bringToFront();
    assert.match((await s.uploadCollection(tabA, dir, 'TABA.VEX', s.collectionText({}, 'たぶえー'))).result, /いれました/);
    await tabB.bringToFront();
    const b = await s.uploadCollection(tabB, dir, 'TABB.VEX', s.collectionText({}, 'たぶびー'));
    assert.match(b.result, /いれました/);
    assert.strictEqual(b.own.length, 2, JSON.stringify(b));

    const third = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(third, '問題:たしざん');
    const both = await ownNames(third);
    assert.strictEqual(both.length, 2, JSON.stringify(both));
    await third.close();

    // Tab A plays its own collection (a new VEX.DAT), then tab B saves.
    await tabA.bringToFront();
    const chosen = await tabA.evaluate(async (name) => {
      const m = window.kesimoTest.module.kesimo;
      const answer = m.takeOwnCollection(name);
      await m.savePlayFolder();
      return answer.ok;
    }, (await ownNames(tabA)).find((n) => /TABA/i.test(n)) || both[0]);
    assert.ok(chosen);
    const newVexDat = await vexDat(tabA);
    await tabB.bringToFront();
    assert.match((await s.uploadCollection(tabB, dir, 'TABC.VEX', s.collectionText({}, 'たぶしー'))).result, /いれました/);
    assert.deepStrictEqual(await vexDat(tabB), newVexDat);

    const fourth = await s.openGame(browser, url, '/L20');
    await fourth.waitForFunction(() => window.kesimoTest.screenRows().join('').includes('問題:'), { timeout: s.WAIT_MS });
    assert.deepStrictEqual(await vexDat(fourth), newVexDat);
    assert.strictEqual((await ownNames(fourth)).length, 3);
  });
});

test('a page left asks nothing of the storage when nothing changed, and otherwise writes its change at once, in one transaction', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.__writes = 0;
        const open = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (...args) {
          if (args[1] === 'readwrite' && this.name === '/play') window.__writes++;
          return open.apply(this, args);
        };
      }),
    });
    await s.waitForScreen(page, '問題:たしざん');
    const leave = () => page.evaluate(async () => {
      await window.kesimoTest.saved();
      const before = window.__writes;
      window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }));
      return window.__writes - before;
    });
    assert.strictEqual(await leave(), 0);
    await page.evaluate(() => window.kesimoTest.module.FS.writeFile('/play/LEFT.TXT', 'left'));
    assert.strictEqual(await leave(), 1);
    // Another page reads it from the storage (after that write, which the
    // storage ran first).
    const other = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(other, '問題:たしざん');
    assert.strictEqual(await other.evaluate(() => window.kesimoTest.module.FS.readFile('/play/LEFT.TXT', { encoding: 'utf8' })), 'left');
    await page.bringToFront();
    assert.strictEqual(await leave(), 0, 'the change was written once');
  });
});
