// The title screen in the page is the console model's screen for the native
// game's bytes with the same options.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

function nativeTitleRows(args) {
  const play = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-title-'));
  try {
    fs.cpSync(path.join(s.ROOT, 'samples'), play, { recursive: true });
    // On pipes the game runs until its input ends; its bytes go through the
    // model, which keeps the last screen: the title with the course prompt.
    const bytes = execFileSync(path.join(s.NATIVE, 'kesimo'), args, { cwd: play, input: '', timeout: 20000 });
    const rows = execFileSync(path.join(s.NATIVE, 'kesimo-screen'), [], { input: bytes, timeout: 20000 }).toString('utf8');
    return rows.replace(/\n$/, '').split('\n');
  } finally {
    fs.rmSync(play, { recursive: true, force: true });
  }
}

const cases = [
  { args: ['/L100'], shows: '問題:たしざん' },
  { args: ['/L100', '/G', '/O'], shows: 'なんばんのケシモ' },
  { args: ['/L100', '/M'], shows: 'マウス入力' },
];

for (const c of cases) {
  test(`title rows with ${c.args.join(' ')} equal the console model's`, async () => {
    const expected = nativeTitleRows(c.args);
    assert.strictEqual(expected.length, 25);
    assert.ok(expected.join('\n').includes(c.shows), expected.join('\n'));
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, c.args.join(' '));
      await s.waitForScreen(page, c.shows);
      // Wait for the whole screen: the prompt's cursor is the last thing drawn.
      const rows = await s.waitUntilScreen(page, (want) => window.kesimo.screenRows().join('\n') === want, expected.join('\n'), 10000)
        .catch(() => page.evaluate(() => window.kesimo.screenRows()));
      assert.deepStrictEqual(rows, expected);
      if (c.args.length === 1) {
        const cursor = await page.evaluate(() => window.kesimo.cursor());
        assert.ok(cursor.row >= 1 && cursor.row <= 25 && cursor.column >= 1 && cursor.column <= 80, JSON.stringify(cursor));
        await s.screenshot(page, 'title.png');
      }
    });
  });
}
