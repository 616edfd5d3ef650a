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
const crypto = require('node:crypto');
const { pathToFileURL } = require('node:url');
const s = require('./support');
const e = require('./editing');

// A link of the earlier form, without the check.
function linkOf(url, bytes) {
  return `${url}index.html#vex1=${zlib.deflateRawSync(bytes).toString('base64url')}`;
}

function checkOf(bytes) {
  return crypto.createHash('sha256').update(bytes).digest().subarray(0, 8);
}

// A link as the page makes it: the first 8 bytes of the deflated
// collection's SHA-256, then the deflated collection.
function checkedLinkOf(url, bytes, check) {
  const packed = zlib.deflateRawSync(bytes);
  return `${url}index.html#vex2=${Buffer.concat([check || checkOf(packed), packed]).toString('base64url')}`;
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
      await e.chooseSample(page, 'いきもの');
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
      assert.ok(shared.link.startsWith(url) && shared.link.includes('#vex2='), shared.link);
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
        const payload = new URL(linkOf(url, sent)).hash.slice('#vex1='.length);
        // The same collection in base64 with "+" and "/" (which base64url
        // spells "-" and "_").
        const standardBase64 = zlib.deflateRawSync(sent).toString('base64').replace(/=+$/, '');
        assert.match(standardBase64, /[+/]/);
        const cases = [
          { name: 'cut short', hash: 'vex1=' + payload.slice(0, payload.length >> 1), says: /こわれています/ },
          { name: 'not base64url', hash: 'vex1=' + payload.slice(0, 40) + '!*' + payload.slice(40), says: /こわれています/ },
          { name: 'longer than any collection', hash: 'vex1=' + 'A'.repeat(20000), says: /ながすぎます/ },
          { name: 'inflating to far too much', hash: new URL(linkOf(url, Buffer.alloc(200000, 0x41))).hash.slice(1), says: /ながすぎます/ },
          { name: 'an empty collection', hash: new URL(linkOf(url, Buffer.alloc(0))).hash.slice(1), says: /こわれています/ },
          { name: 'standard base64 in place of base64url', hash: 'vex1=' + standardBase64, says: /こわれています/ },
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

// The sample いきもの opened in the editor (a copy of it).
async function openSample(page) {
  await e.chooseSample(page, 'いきもの');
  await e.openEditor(page, '#editor-copy');
}

// "リンクで わたす" in the editor: what the dialog shows.
async function shareShown(page) {
  await page.click('#editor-share');
  await page.waitForFunction(() => document.getElementById('share').open && document.getElementById('share-link').value !== '', { timeout: s.WAIT_MS });
  return page.evaluate(() => ({
    label: document.getElementById('share-link-label').textContent,
    value: document.getElementById('share-link').value,
    about: document.getElementById('share-about').textContent,
    how: document.getElementById('share-how').hidden ? '' : document.getElementById('share-how').textContent,
    qr: !document.getElementById('share-qr').hidden,
    addressRow: !document.getElementById('share-address-row').hidden,
  }));
}

// Every one-character change of a code: at each place, one other character
// of base64url (a different one from place to place).
const BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
function oneCharacterChanges(code) {
  const changes = [];
  for (let i = 0; i < code.length; i++) {
    const at = BASE64URL.indexOf(code[i]);
    const other = at < 0 ? 'A' : BASE64URL[(at + 1 + (i % 63)) % 64];
    changes.push(code.slice(0, i) + other + code.slice(i + 1));
  }
  return changes;
}

test('a link carries a check of its collection: every one-character change is refused as damaged, the good link is taken once, and again stores nothing new', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    // The page's link of a collection: its check, then the collection deflated.
    await openSample(page);
    const link = (await shareShown(page)).value;
    await page.click('#share-close');
    await page.click('#editor-close');
    const code = new URL(link).hash.slice(1);
    assert.ok(code.startsWith('vex2='), code);
    const data = Buffer.from(code.slice(5), 'base64url');
    const sent = zlib.inflateRawSync(data.subarray(8));
    assert.ok(checkOf(data.subarray(8)).equals(data.subarray(0, 8)), 'the check is not the SHA-256 of the deflated collection');

    // Every one-character change, read as the page reads an address.
    const changes = oneCharacterChanges(code);
    const verdicts = await page.evaluate(async (hashes) => {
      const out = [];
      for (const hash of hashes) out.push(await window.kesimoTest.readLink(hash));
      return out;
    }, changes);
    const taken = verdicts.map((v, i) => ({ i, v })).filter(({ v }) => v.kind !== 'refused');
    assert.deepStrictEqual(taken, [], 'one-character changes not refused');
    const damaged = verdicts.filter((v) => v.reason === 'damaged').length;
    // The prefix's changes into the earlier form may fail the collection's check instead.
    assert.ok(damaged >= changes.length - 1, `${damaged} of ${changes.length} refused as damaged`);

    // A table of damaged links through the address, each said so and changing nothing.
    const wrongCheck = Buffer.from(checkOf(zlib.deflateRawSync(sent)));
    wrongCheck[7] ^= 1;
    const otherAnswer = Buffer.from(sent);
    const answerLine = otherAnswer.indexOf('\r\n2\r\n');
    assert.ok(answerLine > 0);
    otherAnswer[answerLine + 2] = '3'.charCodeAt(0);
    const cases = [
      { name: 'a letter of the collection changed', hash: changes[code.length >> 1] },
      { name: 'the last letter changed', hash: changes[code.length - 1] },
      { name: 'a letter of the check changed', hash: changes[7] },
      { name: 'the prefix mistyped', hash: changes[2] },
      { name: 'the check of one bit changed', hash: new URL(checkedLinkOf(url, sent, wrongCheck)).hash.slice(1) },
      { name: 'another right answer under the first check', hash: new URL(checkedLinkOf(url, otherAnswer, data.subarray(0, 8))).hash.slice(1) },
      { name: 'only the check', hash: 'vex2=' + wrongCheck.toString('base64url') },
      { name: 'an empty collection', hash: new URL(checkedLinkOf(url, Buffer.alloc(0))).hash.slice(1) },
      // The same link in base64 with "+" and "/" (which base64url spells "-" and "_").
      { name: 'standard base64 in place of base64url', hash: 'vex2=' + data.toString('base64').replace(/=+$/, '') },
      { name: 'cut short', hash: code.slice(0, code.length - 10) },
    ];
    assert.match(cases.find((c) => c.name.startsWith('standard')).hash, /[+/]/);
    const before = await playFolder(page);
    for (const c of cases) {
      await page.evaluate((hash) => { window.location.hash = hash; }, c.hash);
      const refusal = await sharedDialog(page);
      assert.match(refusal.status, /こわれています/, c.name);
      assert.ok(!refusal.offered, c.name);
      await page.click('#shared-no');
      await page.waitForFunction(() => !document.getElementById('shared').open && window.location.hash === '', { timeout: s.WAIT_MS });
      assert.deepStrictEqual(await playFolder(page), before, c.name);
    }

    // A link of the earlier form is offered, saying that it cannot be checked.
    await page.evaluate((hash) => { window.location.hash = hash; }, new URL(linkOf(url, sent)).hash.slice(1));
    const unchecked = await sharedDialog(page);
    assert.ok(unchecked.offered, JSON.stringify(unchecked));
    assert.match(unchecked.status, /まえの かたちで、こわれて いないか たしかめられません/);
    await page.click('#shared-no');
    await page.waitForFunction(() => !document.getElementById('shared').open, { timeout: s.WAIT_MS });

    // The good link, accepted: one collection in the own genre, played.
    const accept = async () => {
      await page.goto(link, { waitUntil: 'load' });
      const offer = await sharedDialog(page);
      assert.ok(offer.offered, JSON.stringify(offer));
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#shared-yes')]);
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, '問題:いきもの');
      return offer;
    };
    const first = await accept();
    assert.doesNotMatch(first.status, /もう/);
    const own = async () => (await playFolder(page)).own.map((o) => o.name);
    assert.deepStrictEqual(await own(), ['いきもの.VEX']);
    // Accepted again: said to be there already, nothing new stored.
    const second = await accept();
    assert.match(second.status, /もう 「いきもの\.VEX」として じぶんの もんだいに あります/);
    assert.deepStrictEqual(await own(), ['いきもの.VEX']);
  });
});

test('kesimo.html opened from the disk offers the link\'s code and how to open it, or a link on the hosted address the teacher sets once', async () => {
  const browser = await s.launchBrowser();
  try {
    const address = pathToFileURL(path.join(s.WEB, 'kesimo.html')).href;
    const page = await s.openGame(browser, address.replace(/kesimo\.html$/, ''), '/L20', { file: 'kesimo.html' });
    await s.waitForScreen(page, '問題:たしざん');
    await openSample(page);
    const code = await shareShown(page);
    assert.strictEqual(code.label, 'リンクの コード');
    assert.match(code.value, /^vex2=[A-Za-z0-9_-]+$/);
    assert.match(code.about, /この パソコンの ファイルなので/);
    assert.match(code.how, /じぶんの kesimo\.html を ブラウザで ひらき、アドレスの おわりに 「#」と この コードを つけて/);
    assert.ok(!code.qr && code.addressRow, JSON.stringify(code));

    // Not an address: said so, nothing kept.
    await page.click('#share-address', { clickCount: 3 });
    await page.keyboard.type('school/kesimo');
    await page.click('#share-address-set');
    assert.match(await page.$eval('#share-status', (el) => el.textContent), /https:\/\/ か http:\/\/ で はじまる/);
    // The hosted address, set once: the link and its QR code are on it, now and later.
    await page.click('#share-address', { clickCount: 3 });
    await page.keyboard.type('https://school.example/kesimo/index.html#old');
    await page.click('#share-address-set');
    await page.waitForFunction(() => /アドレスを きめました/.test(document.getElementById('share-status').textContent), { timeout: s.WAIT_MS });
    const hosted = await page.evaluate(() => ({ value: document.getElementById('share-link').value, qr: !document.getElementById('share-qr').hidden, label: document.getElementById('share-link-label').textContent }));
    assert.strictEqual(hosted.value, 'https://school.example/kesimo/index.html#' + code.value);
    assert.ok(hosted.qr);
    assert.strictEqual(hosted.label, 'リンク');
    await page.click('#share-close');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, '問題:たしざん');
    await openSample(page);
    assert.strictEqual((await shareShown(page)).value, hosted.value);
    await page.click('#share-close');
    await page.click('#editor-close');

    // The code after "#" of one's own copy opens the collection.
    await page.goto(address + '#' + code.value, { waitUntil: 'load' });
    const offer = await sharedDialog(page);
    assert.ok(offer.offered, JSON.stringify(offer));
    assert.match(offer.about, /だいめい: いきもの/);
  } finally {
    await browser.close();
  }
});
