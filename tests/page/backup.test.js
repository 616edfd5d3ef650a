// The own collections in one file: downloaded from one browser profile,
// loaded into a fresh one, they are there again with their very bytes; one
// already there is not stored twice, a name another collection has gets the
// next free one (and is said); files that are no backup are refused whole.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');
const e = require('./editing');

async function loadBackup(page, file) {
  await page.evaluate(() => { document.getElementById('panel').open = true; document.getElementById('backup-result').textContent = ''; });
  const input = await page.$('#backup-file');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.getElementById('backup-result').textContent !== '', { timeout: s.WAIT_MS });
  return page.evaluate(() => ({
    result: document.getElementById('backup-result').textContent,
    said: [...document.querySelectorAll('#backup-findings li')].map((li) => li.textContent),
  }));
}

test('all own collections in one file move to a fresh profile; bad files change nothing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-backup-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      await s.uploadCollection(page, dir, 'どうぶつ.txt', s.collectionText());
      await s.uploadCollection(page, dir, 'のりもの.txt', s.collectionText({ 3: '2' }, 'のりもの'));
      const about = await page.$eval('#backup-about', (el) => el.textContent);
      assert.match(about, /この ブラウザの なかに だけ/);
      assert.strictEqual(await page.$eval('#backup-date', (el) => el.textContent), 'まだ ファイルに して いません。');
      const sent = await s.ownCollectionFiles(page);
      assert.deepStrictEqual(sent.map((o) => o.name), ['どうぶつ.VEX', 'のりもの.VEX']);

      const now = new Date();
      const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
      const name = `kesimo-collections-${today}.json`;
      const files = await e.downloads(page, dir, ['#backup-download'], [name]);
      assert.strictEqual(await page.$eval('#backup-date', (el) => el.textContent), 'さいごに ファイルに した ひ: ' + today);
      const backup = JSON.parse(files[name].toString('utf8'));
      assert.strictEqual(backup.format, 'kesimo-collections');
      assert.strictEqual(backup.version, 1);
      assert.deepStrictEqual(backup.collections.map((c) => [c.name, c.title]), [['どうぶつ.VEX', 'どうぶつ'], ['のりもの.VEX', 'のりもの']]);
      const backupFile = path.join(dir, name);

      // The date of the last download is kept in this browser.
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      assert.strictEqual(await page.$eval('#backup-date', (el) => el.textContent), 'さいごに ファイルに した ひ: ' + today);

      // A fresh profile, holding a different どうぶつ.VEX of its own already.
      const other = await s.launchBrowser();
      try {
        const receiver = await s.openGame(other, url, '/L20');
        await s.waitForScreen(receiver, '問題:たしざん');
        await s.uploadCollection(receiver, dir, 'どうぶつ.txt', s.collectionText({ 0: '3' }));
        const first = await loadBackup(receiver, backupFile);
        assert.match(first.result, /2 こ いれました/, first.result);
        assert.ok(first.said.some((t) => /どうぶつ\.VEX は べつの もんだいが つかって いるので、どうぶ2\.VEX に しました/.test(t)), first.said.join('\n'));
        const got = await s.ownCollectionFiles(receiver);
        const byName = Object.fromEntries(got.map((o) => [o.name, o.bytes]));
        assert.deepStrictEqual(Object.keys(byName).sort(), ['どうぶ2.VEX', 'どうぶつ.VEX', 'のりもの.VEX']);
        assert.deepStrictEqual(byName['どうぶ2.VEX'], sent[0].bytes);
        assert.deepStrictEqual(byName['のりもの.VEX'], sent[1].bytes);
        const listed = await receiver.$$eval('#own li', (items) => items.map((li) => li.textContent));
        assert.ok(listed.some((t) => t.includes('どうぶ2.VEX')), listed.join('\n'));

        // Loaded again: nothing stored twice.
        const again = await loadBackup(receiver, backupFile);
        assert.match(again.result, /0 こ いれました。2 こは もう ありました/, again.result);
        assert.deepStrictEqual(await s.ownCollectionFiles(receiver), got);

        // Files that are no backup, or a damaged one, are refused whole.
        const good = fs.readFileSync(backupFile, 'utf8');
        const damagedBytes = JSON.parse(good);
        damagedBytes.collections[1].bytes = damagedBytes.collections[1].bytes.slice(0, 5) + '!' + damagedBytes.collections[1].bytes.slice(6);
        const cases = [
          { name: 'not-json.json', text: good.slice(0, good.length >> 1), says: /JSON で ない/ },
          { name: 'other.json', text: '{"format":"something else","version":1,"collections":[]}', says: /ファイルでは ありません/ },
          { name: 'newer.json', text: '{"format":"kesimo-collections","version":2,"collections":[]}', says: /あたらしい KESIMO/ },
          { name: 'damaged.json', text: JSON.stringify(damagedBytes), says: /こわれています \(2 こめの もんだい/ },
          { name: 'no-list.json', text: '{"format":"kesimo-collections","version":1,"collections":{}}', says: /こわれています/ },
          { name: 'binary.json', bytes: Buffer.from([0xff, 0xfe, 0x00, 0x7b]), says: /JSON で ない/ },
          { name: 'large.json', bytes: Buffer.alloc((16 << 20) + 1, 0x20), says: /おおきすぎます/ },
        ];
        for (const c of cases) {
          const file = path.join(dir, c.name);
          fs.writeFileSync(file, c.bytes || c.text);
          const refused = await loadBackup(receiver, file);
          assert.match(refused.result, c.says, c.name);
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
