// A teacher's own collection: a faulty file is refused with the line of its
// fault and nothing is stored; a good one is stored, offered by the chooser
// in the genre "じぶんの もんだい" and played.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

test('a faulty own collection is refused with its line; a good one is listed by the chooser and played', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-own-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      // Record 3's answer line (line 1 + 2 * 5 + 5 = 16) is not 0 to 3.
      const bad = await s.uploadCollection(page, dir, 'machigai.txt', s.collectionText({ 2: '4' }));
      assert.match(bad.result, /いれられません/);
      assert.ok(bad.findings.some((f) => f.startsWith('16行目')), JSON.stringify(bad));
      assert.deepStrictEqual(bad.own, []);
      assert.deepStrictEqual(await page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections()), []);

      const good = await s.uploadCollection(page, dir, 'doubutsu.txt', s.collectionText());
      assert.match(good.result, /いれました/, JSON.stringify(good));
      assert.strictEqual(good.own.length, 1, JSON.stringify(good));
      assert.match(good.own[0], /どうぶつ/);

      // The chooser offers it in its own genre.
      await page.keyboard.press('Tab');
      await s.waitForScreen(page, 'いまの問題のジャンル');
      assert.ok(await s.pressUntil(page, 'F5', (t) => t.includes('ジャンルを選んで！')), await s.screenOf(page));
      await s.waitForScreen(page, 'じぶんのもんだい');
      assert.ok(await s.pressUntilHighlighted(page, 'ArrowDown', 'じぶんのもんだい'), await s.screenOf(page));
      assert.ok(await s.pressUntil(page, 'Enter', (t) => !t.includes('ジャンルを選んで！') && t.includes('どうぶつ')), await s.screenOf(page));
      // The genre holds this one collection, under the cursor.
      assert.ok(await s.pressUntil(page, 'Enter', (t) => t.includes('問題:どうぶつ')), await s.screenOf(page));
      // Played: the walk asks its questions.
      await page.keyboard.type('7');
      await page.keyboard.press('Enter');
      let asked = false;
      for (let step = 0; step < 25 && !asked; step++) {
        await s.waitUntilScreen(page, () => /どのみちにする？|なきごえ|もういちど/.test(window.kesimoTest.screenRows().join('\n')));
        const t = await s.screenOf(page);
        asked = t.includes('いぬの なきごえは？');
        if (asked || t.includes('もういちど')) break;
        await s.pressUntil(page, 'ArrowDown', (x) => !x.includes('どのみちにする？') || x.includes('なきごえ'));
      }
      assert.ok(asked, await s.screenOf(page));

      // "はじめにもどす", confirmed, puts the samples back: no own collection, the sample VEX.DAT.
      page.once('dialog', (dialog) => dialog.accept());
      await page.evaluate(() => window.kesimoTest.saved());
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#restore')]);
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, '問題:たしざん');
      assert.deepStrictEqual(await page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections()), []);
      const vexDat = Buffer.from(await page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/VEX.DAT'))));
      assert.ok(vexDat.equals(fs.readFileSync(path.join(s.ROOT, 'samples', 'VEX.DAT'))));
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an upload whose DOS name is taken gets the next free name; replacing is offered, never done unasked', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-own-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      const names = async () => (await page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections()))
        .map((e) => `${e.name} ${e.title}`);
      const first = await s.uploadCollection(page, dir, 'どうぶつ クイズ 1.txt', s.collectionText({}, 'いぬ'));
      assert.match(first.result, /どうぶつ\.VEX として いれました/, JSON.stringify(first));
      // The second: どうぶつ is 8 bytes, so the number takes the place of its last character.
      const second = await s.uploadCollection(page, dir, 'どうぶつ クイズ 2.txt', s.collectionText({}, 'ねこ'));
      assert.match(second.result, /どうぶ2\.VEX として いれました。どうぶつ\.VEX は もう ある/, JSON.stringify(second));
      const again = await s.uploadCollection(page, dir, 'どうぶつ クイズ 2.txt', s.collectionText({}, 'うま'));
      assert.match(again.result, /どうぶ3\.VEX として/, JSON.stringify(again));
      assert.deepStrictEqual(await names(), ['どうぶ2.VEX ねこ', 'どうぶ3.VEX うま', 'どうぶつ.VEX いぬ']);
      // Replacing, asked for: the last upload takes the place of どうぶつ.VEX.
      page.once('dialog', (dialog) => dialog.accept());
      await page.click('#import-replace');
      await page.waitForFunction(() => document.getElementById('import-result').textContent.includes('おきかえました'));
      assert.deepStrictEqual(await names(), ['どうぶ2.VEX ねこ', 'どうぶつ.VEX うま']);
      // The removal question names the file and its title.
      const question = new Promise((resolve) => page.once('dialog', (dialog) => { resolve(dialog.message()); dialog.dismiss(); }));
      await page.click('#own li:last-child button');
      assert.match(await question, /「うま」\(どうぶつ\.VEX\)/);
      assert.deepStrictEqual(await names(), ['どうぶ2.VEX ねこ', 'どうぶつ.VEX うま']);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the own name of a title is derived as storing derives it: a title with characters a DOS name drops is found there', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    const seen = await page.evaluate((text) => {
      const m = window.kesimoTest.module.kesimo;
      const stored = m.storeCollection(text, '1+1');
      const converted = m.convertCollection(text);
      const other = m.convertCollection(text.replace('いぬ', 'ねこ'));
      const seen = { stored, same: m.ownName(converted.bytes, '1+1'), differs: m.ownName(other.bytes, '1+1'), free: m.ownName(converted.bytes, 'ねこ') };
      // Stored over it, the other collection is the one of that name; over one that is not there, nothing is stored.
      seen.over = m.storeCollection(other.bytes, 'ねこ', '11.VEX');
      seen.afterOver = m.ownName(other.bytes, '1+1');
      seen.overNothing = m.storeCollection(other.bytes, 'ねこ', 'NAI.VEX');
      seen.own = m.listOwnCollections().map((o) => o.name);
      return seen;
    }, s.collectionText({}, 'いぬ'));
    assert.strictEqual(seen.stored.name, '11.VEX', JSON.stringify(seen));
    const cases = [
      { name: 'the same collection', got: seen.same, want: { name: '11.VEX', taken: true, same: true, already: '11.VEX' } },
      { name: 'another collection', got: seen.differs, want: { name: '11.VEX', taken: true, same: false, already: '' } },
      // Under another name, the collection is still found where it is.
      { name: 'a free name', got: seen.free, want: { name: 'ねこ.VEX', taken: false, same: false, already: '11.VEX' } },
    ];
    for (const c of cases) assert.deepStrictEqual(c.got, c.want, c.name);
    assert.strictEqual(seen.over.name, '11.VEX', JSON.stringify(seen.over));
    assert.deepStrictEqual(seen.afterOver, { name: '11.VEX', taken: true, same: true, already: '11.VEX' });
    assert.strictEqual(seen.overNothing.ok, false, JSON.stringify(seen.overNothing));
    assert.deepStrictEqual(seen.own, ['11.VEX']);
  });
});

test('when every name an upload could get is taken, the page says that the names are used up and stores nothing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-own-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      // AB.VEX and AB2.VEX to AB999.VEX, each a collection of its own.
      const count = await page.evaluate((text) => {
        const m = window.kesimoTest.module;
        const first = m.kesimo.storeCollection(text, 'AB');
        if (!first.ok) return -1;
        for (let n = 2; n < 1000; n++) {
          const other = m.kesimo.convertCollection(text.replace('いぬ', 'いぬ' + n));
          m.FS.writeFile('/play/MINE/AB' + n + '.VEX', other.bytes);
        }
        return m.kesimo.listOwnCollections().length;
      }, s.collectionText({}, 'AB'));
      assert.strictEqual(count, 999);
      const upload = await s.uploadCollection(page, dir, 'AB.txt', s.collectionText({}, 'ねこ'));
      assert.match(upload.result, /「AB\.txt」の なまえが もう ありません/, JSON.stringify(upload.result));
      assert.ok(upload.findings.some((f) => /なまえが もう ありません/.test(f)), JSON.stringify(upload.findings));
      assert.strictEqual(upload.own.length, 999);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
