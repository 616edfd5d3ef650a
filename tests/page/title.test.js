// The title screen in the page is the console model's screen for the native
// game's bytes with the same options.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const cases = [
  { args: ['/L100'], shows: '問題:たしざん' },
  { args: ['/L100', '/G', '/O'], shows: 'なんばんのケシモ' },
  { args: ['/L100', '/M'], shows: 'マウス入力' },
];

for (const c of cases) {
  test(`title rows with ${c.args.join(' ')} equal the console model's`, async () => {
    const expected = s.nativeTitleRows(c.args);
    assert.strictEqual(expected.length, 25);
    assert.ok(expected.join('\n').includes(c.shows), expected.join('\n'));
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, c.args.join(' '));
      await s.waitForScreen(page, c.shows);
      assert.deepStrictEqual(await s.rowsOnceEqual(page, expected), expected);
      if (c.args.length === 1) {
        const cursor = await page.evaluate(() => window.kesimoTest.cursor());
        assert.ok(cursor.row >= 1 && cursor.row <= 25 && cursor.column >= 1 && cursor.column <= 80, JSON.stringify(cursor));
        await s.screenshot(page, 'title.png');
      }
    });
  });
}
