// Tab at the course prompt opens the chooser in the same page; another genre
// and collection chosen with the keys come back on the title screen, and the
// choice (VEX.DAT in the browser's storage) survives a reload.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support');

test('Tab, the chooser, another genre and collection by keys; the title shows it, also after a reload', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    await page.keyboard.press('Tab');
    await s.waitForScreen(page, 'いまの問題のジャンル');
    await s.waitForScreen(page, 'ひきざん');
    await s.screenshot(page, 'chooser.png');
    // F5 opens the genre menu; down to the second genre.
    assert.ok(await s.pressUntil(page, 'F5', (t) => t.includes('ジャンルを選んで！')), await s.screenOf(page));
    assert.ok(await s.pressUntilHighlighted(page, 'ArrowDown', 'こくご'), await s.screenOf(page));
    assert.ok(await s.pressUntil(page, 'Enter', (t) => t.includes('はんたい')), await s.screenOf(page));
    // KOKUGO lists かんじ1, かんじ2, かんじ3 and ことわざ before はんたい.
    assert.ok(await s.pressUntilHighlighted(page, 'ArrowRight', 'はんたい'), await s.screenOf(page));
    await page.keyboard.press('Enter');
    await s.waitForScreen(page, '問題:はんたい');
    const expected = fs.readFileSync(path.join(s.ROOT, 'samples', 'KOKUGO', 'はんたい.VEX'));
    const inPage = async () => Buffer.from(await page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/VEX.DAT'))));
    assert.ok((await inPage()).equals(expected), 'VEX.DAT is not はんたい.VEX');
    // Saved in the browser's storage: a reload plays the same collection.
    await page.evaluate(() => window.kesimoTest.saved());
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, '問題:はんたい');
    assert.ok((await inPage()).equals(expected), 'VEX.DAT after the reload is not はんたい.VEX');
  });
});
