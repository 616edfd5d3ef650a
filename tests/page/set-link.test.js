// A set of own collections handed on by one link: made from the panel (with
// its QR code), opened in a fresh profile it lists the titles, and the ones
// taken are stored with the sender's very bytes. A set too long for one link
// says how many fit; a damaged or too long link is refused and changes nothing.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

// A collection of 25 questions of scattered kana (deflate gains little).
function scatteredCollection(title, seed) {
  let state = seed;
  const kana = (n) => {
    let text = '';
    for (let i = 0; i < n; i++) {
      state = (state * 1103515245 + 12345) % 2147483648;
      text += String.fromCharCode(0x3042 + (state >> 8) % 80);
    }
    return text;
  };
  const lines = [`※1 ${title} 1ねんせい わたし`];
  for (let k = 0; k < 25; k++) lines.push(kana(30), kana(28), kana(28), kana(28), '1');
  return lines.join('\n') + '\n';
}

// Makes the set link of the own collections named; resolves to what the dialog says.
async function makeSet(page, names) {
  await page.evaluate(() => { document.getElementById('panel').open = true; });
  await page.click('#set-make-open');
  await page.waitForFunction(() => document.getElementById('set-make').open, { timeout: s.WAIT_MS });
  await page.evaluate((chosen) => {
    for (const box of document.querySelectorAll('#set-choices input')) box.checked = chosen.includes(box.value);
  }, names);
  await page.click('#set-build');
  await page.waitForFunction(() => document.getElementById('set-status').textContent !== '', { timeout: s.WAIT_MS });
  const made = await page.evaluate(() => ({
    link: document.getElementById('set-link').value,
    status: document.getElementById('set-status').textContent,
    qr: !document.getElementById('set-qr').hidden && document.getElementById('set-qr').width > 0,
  }));
  await page.click('#set-close');
  return made;
}

async function setDialog(page) {
  await page.waitForFunction(() => document.getElementById('set-open').open &&
    (document.getElementById('set-open-status').textContent !== '' || !document.getElementById('set-accept').hidden), { timeout: s.WAIT_MS });
  return page.evaluate(() => ({
    about: document.getElementById('set-open-about').textContent,
    status: document.getElementById('set-open-status').textContent,
    offers: [...document.querySelectorAll('#set-offers li')].map((li) => li.textContent.trim()),
    offered: !document.getElementById('set-accept').hidden,
  }));
}

test('a set link opens in a fresh profile and stores the collections taken; too long and damaged sets are said', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-set-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      await s.uploadCollection(page, dir, 'どうぶつ.txt', s.collectionText());
      await s.uploadCollection(page, dir, 'のりもの.txt', s.collectionText({ 3: '2' }, 'のりもの'));
      await s.uploadCollection(page, dir, 'いろ.txt', s.collectionText({ 5: '3' }, 'いろ'));
      const sent = Object.fromEntries((await s.ownCollectionFiles(page)).map((o) => [o.name, o.bytes]));

      const made = await makeSet(page, ['どうぶつ.VEX', 'のりもの.VEX']);
      assert.ok(made.link.startsWith(url) && made.link.includes('#vexset1='), JSON.stringify(made));
      assert.match(made.status, /^2 この もんだいの リンク/);
      assert.ok(made.qr, 'no QR code');

      // More than one link holds: said, with how many fit.
      for (let n = 1; n <= 8; n++) await s.uploadCollection(page, dir, `ながい${n}.txt`, scatteredCollection(`ながい${n}`, n));
      const long = await makeSet(page, Array.from({ length: 8 }, (_, i) => `ながい${i + 1}.VEX`));
      assert.strictEqual(long.link, '');
      const fit = /えらんだ 8 こは 1つの リンクに はいりません。はいるのは ([0-9]+) こ までです/.exec(long.status);
      assert.ok(fit && Number(fit[1]) >= 1 && Number(fit[1]) < 8, long.status);

      const other = await s.launchBrowser();
      try {
        const receiver = await s.openGame(other, made.link);
        const offer = await setDialog(receiver);
        assert.ok(offer.offered, JSON.stringify(offer));
        assert.match(offer.about, /^2 この もんだいが あります/);
        assert.deepStrictEqual(offer.offers, ['どうぶつ (わたし)', 'のりもの (わたし)']);
        await receiver.click('#set-accept');
        await receiver.waitForFunction(() => /いれました/.test(document.getElementById('set-open-status').textContent), { timeout: s.WAIT_MS });
        const got = await s.ownCollectionFiles(receiver);
        assert.deepStrictEqual(got.map((o) => o.name), ['どうぶつ.VEX', 'のりもの.VEX']);
        for (const o of got) assert.deepStrictEqual(o.bytes, sent[o.name], o.name);
        await receiver.click('#set-open-close');
        await receiver.waitForFunction(() => !document.getElementById('set-open').open && window.location.hash === '', { timeout: s.WAIT_MS });

        const payload = new URL(made.link).hash.slice('#vexset1='.length);
        const middle = payload.length >> 1;
        const changed = payload[middle] === 'A' ? 'B' : 'A';
        const cases = [
          { name: 'one character changed', hash: 'vexset1=' + payload.slice(0, middle) + changed + payload.slice(middle + 1), says: /こわれています/ },
          { name: 'cut short', hash: 'vexset1=' + payload.slice(0, middle), says: /こわれています/ },
          { name: 'longer than any set', hash: 'vexset1=' + 'A'.repeat(20000), says: /ながすぎます/ },
        ];
        for (const c of cases) {
          await receiver.evaluate((hash) => { window.location.hash = hash; }, c.hash);
          const refusal = await setDialog(receiver);
          assert.match(refusal.status, c.says, c.name);
          assert.ok(!refusal.offered, c.name);
          await receiver.click('#set-open-close');
          await receiver.waitForFunction(() => !document.getElementById('set-open').open && window.location.hash === '', { timeout: s.WAIT_MS });
          assert.deepStrictEqual(await s.ownCollectionFiles(receiver), got, c.name);
        }
      } finally {
        await other.close();
      }
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
