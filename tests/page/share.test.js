// A collection handed on by a link: made in the editor (with its QR code),
// short enough for a message board; opened in a fresh browser profile it is
// offered, and once accepted stored with the very bytes of the sender's .VEX
// and played. A damaged or too long link, or one whose collection fails the
// check, is refused and changes nothing.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('./support');
const e = require('./editing');

function linkOf(url, bytes) {
  return `${url}index.html#vex1=${zlib.deflateRawSync(bytes).toString('base64url')}`;
}

// An ASCII collection whose first question is over its limit.
function tooLongLine() {
  const lines = ['※1 LONG - X', 'Q'.repeat(70), 'a', 'b', 'c', '1'];
  for (let q = 2; q <= 25; q++) lines.push('q', 'a', 'b', 'c', '1');
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

async function sharedDialog(page) {
  await page.waitForFunction(() => document.getElementById('shared').open &&
    (document.getElementById('shared-status').textContent !== '' || !document.getElementById('shared-yes').hidden), { timeout: s.WAIT_MS });
  return page.evaluate(() => ({
    about: document.getElementById('shared-about').textContent,
    status: document.getElementById('shared-status').textContent,
    findings: [...document.querySelectorAll('#shared-findings li')].map((li) => li.textContent),
    offered: !document.getElementById('shared-yes').hidden,
  }));
}

function playFolder(page) {
  return page.evaluate(() => {
    const m = window.kesimoTest.module;
    return { own: m.kesimo.listOwnCollections(), vexDat: Array.from(m.FS.readFile('/play/VEX.DAT')) };
  });
}

test('a link made in the editor opens in a fresh profile, stores the same bytes and plays; bad links change nothing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-share-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      // The sender copies a sample, and hands it on by a link.
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      await page.evaluate(() => { document.getElementById('panel').open = true; });
      await page.select('#editor-sample', '/samples/RIKA/いきもの.VEX');
      await e.openEditor(page, '#editor-copy');
      assert.strictEqual(await page.$eval('#editor-title', (el) => el.value), 'いきもの');
      const question = await page.$eval('#editor-q1', (el) => el.value);
      assert.notStrictEqual(question, '');
      await page.click('#editor-share');
      await page.waitForFunction(() => document.getElementById('share').open && document.getElementById('share-link').value !== '', { timeout: s.WAIT_MS });
      const shared = await page.evaluate(() => ({
        link: document.getElementById('share-link').value,
        qr: !document.getElementById('share-qr').hidden && document.getElementById('share-qr').width > 0,
      }));
      assert.ok(shared.link.startsWith(url) && shared.link.includes('#vex1='), shared.link);
      assert.ok(shared.link.length < 3000, `the link is ${shared.link.length} characters long`);
      assert.ok(shared.qr, 'no QR code');
      await page.click('#share-close');
      const files = await e.downloads(page, dir, ['#editor-download-vex'], ['いきもの.VEX']);
      const sent = files['いきもの.VEX'];

      // The receiver, in a browser of its own.
      const other = await s.launchBrowser();
      try {
        const receiver = await s.openGame(other, shared.link);
        const offer = await sharedDialog(receiver);
        assert.ok(offer.offered, JSON.stringify(offer));
        assert.match(offer.about, /だいめい: いきもの　さくしゃ: もりのはかせ/);
        assert.ok(offer.about.includes(question), offer.about);
        assert.strictEqual(await receiver.$eval('#shared-ask', (el) => el.textContent), 'この もんだいで あそぶ？');
        await Promise.all([receiver.waitForNavigation({ waitUntil: 'load' }), receiver.click('#shared-yes')]);
        await receiver.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
        await s.waitForScreen(receiver, '問題:いきもの');
        assert.strictEqual(await receiver.evaluate(() => window.location.hash), '');
        const stored = await receiver.evaluate(() => {
          const m = window.kesimoTest.module;
          return { own: m.kesimo.listOwnCollections(), file: Array.from(m.FS.readFile('/play/MINE/いきもの.VEX')), vexDat: Array.from(m.FS.readFile('/play/VEX.DAT')) };
        });
        assert.deepStrictEqual(stored.own.map((o) => o.name), ['いきもの.VEX']);
        assert.ok(Buffer.from(stored.file).equals(sent), 'the stored collection differs from the sender\'s .VEX');
        assert.ok(Buffer.from(stored.vexDat).equals(sent), 'VEX.DAT differs from the sender\'s .VEX');

        // Links that are refused, each leaving the play folder as it was.
        const payload = new URL(shared.link).hash.slice('#vex1='.length);
        const cases = [
          { name: 'cut short', hash: 'vex1=' + payload.slice(0, payload.length >> 1), says: /こわれています/ },
          { name: 'not base64url', hash: 'vex1=' + payload.slice(0, 40) + '!*' + payload.slice(40), says: /こわれています/ },
          { name: 'longer than any collection', hash: 'vex1=' + 'A'.repeat(20000), says: /ながすぎます/ },
          { name: 'inflating to far too much', hash: new URL(linkOf(url, Buffer.alloc(200000, 0x41))).hash.slice(1), says: /ながすぎます/ },
          { name: 'a line over its limit', hash: new URL(linkOf(url, tooLongLine())).hash.slice(1), says: /つかえません/, finding: /^2行目: エラー: 問題の行が長すぎます/ },
        ];
        const before = await playFolder(receiver);
        for (const c of cases) {
          await receiver.evaluate((hash) => { window.location.hash = hash; }, c.hash);
          const refusal = await sharedDialog(receiver);
          assert.match(refusal.status, c.says, c.name);
          assert.ok(!refusal.offered, c.name);
          if (c.finding) assert.ok(refusal.findings.some((f) => c.finding.test(f)), `${c.name}: ${refusal.findings}`);
          await receiver.click('#shared-no');
          await receiver.waitForFunction(() => !document.getElementById('shared').open && window.location.hash === '', { timeout: s.WAIT_MS });
          assert.deepStrictEqual(await playFolder(receiver), before, c.name);
        }
      } finally {
        await other.close();
      }
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
