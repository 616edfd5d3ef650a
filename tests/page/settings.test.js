// KESMO.CFG for teachers: downloaded as the game wrote it, uploaded and used
// from the next start.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

// The game at its title, once it has written KESMO.CFG: the page, a reader
// of the file in the play folder, and the file as written.
async function openWithSettings(browser, url) {
  const page = await s.openGame(browser, url, '/L20');
  await s.waitForScreen(page, 'なんばんのケシモ');
  await page.waitForFunction(() => { try { window.kesimoTest.module.FS.stat('/play/KESMO.CFG'); return true; } catch (e) { return false; } },
    { timeout: s.WAIT_MS });
  const inPage = async () => Buffer.from(await page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/KESMO.CFG'))));
  return { page, inPage, written: await inPage() };
}

test('KESMO.CFG is downloaded and an edited one uploaded', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-cfg-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const { page, inPage, written } = await openWithSettings(browser, url);
      // The download: the link's file name and bytes.
      const download = await page.evaluate(async () => {
        const original = HTMLAnchorElement.prototype.click;
        let link = null;
        HTMLAnchorElement.prototype.click = function () { link = { name: this.download, href: this.href }; };
        document.getElementById('panel').open = true;
        document.getElementById('cfg-download').click();
        HTMLAnchorElement.prototype.click = original;
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        return { name: link.name, bytes: Array.from(bytes) };
      });
      assert.strictEqual(download.name, 'KESMO.CFG');
      assert.ok(Buffer.from(download.bytes).equals(written));
      // An edited file: saved in the play folder, the page starts again with it.
      const edited = Buffer.concat([written, Buffer.from('\r\n')]);
      const file = path.join(dir, 'KESMO.CFG');
      fs.writeFileSync(file, edited);
      const input = await page.$('#cfg-file');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), input.uploadFile(file)]);
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, 'なんばんのケシモ');
      assert.ok((await inPage()).equals(edited));
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the start panel\'s choice is remembered, and the calibration with it', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url);
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.ready()), '');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.waitForFunction(() => Number(localStorage.getItem('kesimo.calibration')) > 0, { timeout: s.WAIT_MS });
    const calibration = await page.evaluate(() => localStorage.getItem('kesimo.calibration'));
    await page.evaluate(() => { document.getElementById('panel').open = true; });
    await page.click('#start input[value="touch"]');
    await page.click('#start input[name="O"]');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#start button[type="submit"]')]);
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.ready()), `/M /O /L${calibration}`);
    await s.waitForScreen(page, 'マウス入力');
  });
});

test('an uploaded KESMO.CFG is checked by the game\'s reading; a faulty one is refused by line and the old one kept', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-cfg-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const { page, inPage, written } = await openWithSettings(browser, url);
      await page.evaluate(() => { document.getElementById('panel').open = true; });
      const lines = new TextDecoder('shift_jis').decode(written).split('\r\n').slice(0, 18);
      const refused = async (name, bytes) => {
        const file = path.join(dir, name);
        fs.writeFileSync(file, bytes);
        await page.evaluate(() => { document.getElementById('file-result').textContent = ''; });
        await (await page.$('#cfg-file')).uploadFile(file);
        await page.waitForFunction(() => document.getElementById('file-result').textContent !== '', { timeout: s.WAIT_MS });
        return page.evaluate(() => ({
          result: document.getElementById('file-result').textContent,
          findings: [...document.querySelectorAll('#cfg-findings li')].map((li) => li.textContent),
        }));
      };
      const cases = [
        { name: 'empty.cfg', bytes: '', line: '1行目' },
        { name: 'header.cfg', bytes: lines.slice(0, 4).join('\n') + '\n', line: '5行目' },
        { name: 'mark.cfg', bytes: lines.map((l, i) => (i === 6 ? '★★' : l)).join('\n') + '\n', line: '7行目' },
        { name: 'binary.cfg', bytes: Buffer.from([0x80, 0x80, 0x0a, 0xff, 0x0a]), line: 'UTF-8 でも Shift-JIS でも' },
      ];
      for (const c of cases) {
        const answer = await refused(c.name, c.bytes);
        assert.match(answer.result, /できません/, JSON.stringify(answer));
        assert.ok(answer.findings.some((f) => f.includes(c.line)), `${c.name}: ${JSON.stringify(answer)}`);
        assert.ok((await inPage()).equals(written), c.name);
      }
      // A sound one in UTF-8 with LF (as an editor saves it) is kept in Shift-JIS with CR LF.
      const file = path.join(dir, 'utf8.cfg');
      fs.writeFileSync(file, lines.map((l, i) => (i === 6 ? '◎' : l)).join('\n') + '\n');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), (await page.$('#cfg-file')).uploadFile(file)]);
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, 'なんばんのケシモ');
      const kept = await inPage();
      assert.ok(kept.includes(Buffer.from([0x81, 0x9d, 0x0d, 0x0a])), kept.toString('hex'));  // "◎" CR LF
      assert.strictEqual(kept.length, written.length);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
