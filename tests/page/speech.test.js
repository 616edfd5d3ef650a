// What is said for players who do not look at the screen: the live region
// gives the screen's texts without the wood and the frames, a question with
// its three choices in order; with "よみあげ" on, the same texts are spoken
// in Japanese (a stand-in speechSynthesis records them here).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const liveText = (page) => page.evaluate(() => document.getElementById('live').innerText);

// A stand-in for the browser's speech with the given voices: what it is
// asked to say is kept in window.__spoken.
function standInSpeech(page, voices) {
  return page.evaluateOnNewDocument((v) => {
    window.__spoken = [];
    window.__cancelled = 0;
    const synthesis = {
      getVoices: () => v,
      speak: (u) => window.__spoken.push({ text: u.text, lang: u.lang, voice: u.voice && u.voice.lang }),
      cancel: () => { window.__cancelled++; },
      addEventListener: () => {},
    };
    Object.defineProperty(window, 'speechSynthesis', { value: synthesis, configurable: true });
    window.SpeechSynthesisUtterance = function (text) { this.text = text; };
  }, voices);
}

test('the live region says a question and its three choices, not the wood', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.ok(await s.pressUntil(page, '7', (t) => /？\s*[7７]/.test(t)), await s.screenOf(page));
    await page.keyboard.press('Enter');
    let asked = false;
    for (let step = 0; step < 25 && !asked; step++) {
      await s.waitUntilScreen(page, () => /どのみちにする？|なぞをといて|もういちど/.test(window.kesimoTest.screenRows().join('\n')));
      asked = (await s.screenOf(page)).includes('なぞをといて');
      if (asked || (await s.screenOf(page)).includes('もういちど')) break;
      await s.pressUntil(page, 'ArrowDown', (x) => !x.includes('どのみちにする？') || x.includes('なぞをといて'));
    }
    assert.ok(asked, await s.screenOf(page));
    // The question's texts as the screen shows them: the line inside the
    // frame before "↑", and the three choices after ↑ → ↓.
    const rows = await s.waitForScreen(page, /｜\s*↓\s+\S/);
    const inside = (r) => r.slice(r.indexOf('｜') + 1, r.lastIndexOf('｜')).replace(/[\s\u3000]+/gu, ' ').trim();
    const up = rows.findIndex((r) => r.includes('｜') && r.includes('↑'));
    const question = rows.slice(0, up).filter((r) => r.includes('｜')).map(inside).filter(Boolean).pop();
    const choices = ['↑', '→', '↓'].map((a) => inside(rows.find((r) => r.includes('｜') && inside(r).startsWith(a))));
    const wanted = [question, ...choices];
    await page.waitForFunction((w) => {
      const t = document.getElementById('live').innerText;
      let at = 0;
      for (const text of w) { at = t.indexOf(text, at); if (at < 0) return false; at += text.length; }
      return true;
    }, { timeout: s.WAIT_MS }, wanted).catch(async () => assert.fail(`${JSON.stringify(wanted)} not said in order:\n${await liveText(page)}`));
    const said = await liveText(page);
    assert.ok(!said.includes('森森') && !said.includes('― ―'), said);
    assert.match(said, /Ｎｏ．１/);
    assert.match(said, /ポイント:１０/);
  });
});

test('in the chooser the live region says the highlighted name', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    assert.ok(await s.pressUntil(page, 'Tab', (t) => t.includes('いまの問題のジャンル')), await s.screenOf(page));
    const saidAlone = (name) => page.waitForFunction((n) => [...document.querySelectorAll('#live p')].some((p) => p.textContent === n),
      { timeout: s.WAIT_MS }, name).catch(async () => assert.fail(`${name} not said alone:\n${await liveText(page)}`));
    // The list's first two names (the first row of names, below the rule).
    const rows = await s.waitForScreen(page, 'カーソルを移動して');
    const names = rows.slice(rows.findIndex((r) => r.includes('====')) + 1).map((r) => r.replace(/%/g, '').trim())
      .find((r) => r !== '').split(/\s+/);
    await saidAlone(names[0]);
    assert.ok(await s.pressUntilHighlighted(page, 'ArrowRight', names[1]), await s.screenOf(page));
    await saidAlone(names[1]);
  });
});

test('よみあげ: off at first, switched on it speaks in Japanese, repeats the last texts, and is remembered', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await standInSpeech(page, [{ lang: 'en-US', name: 'English' }, { lang: 'ja-JP', name: 'にほんご' }]);
    await s.openGame(browser, url, '/L20', { page });
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.waitForFunction(() => document.getElementById('live').innerText.includes('なんばんのケシモでゲームする？'));
    assert.strictEqual(await page.evaluate(() => document.getElementById('speech').checked), false);
    assert.deepStrictEqual(await page.evaluate(() => window.__spoken), []);
    assert.strictEqual(await page.evaluate(() => document.querySelector('#keys .speak-again').hidden), true);

    await page.evaluate(() => { document.getElementById('panel').open = true; });
    await page.click('#speech');
    await page.evaluate(() => document.activeElement.blur());
    assert.ok(await s.pressUntil(page, '7', (t) => /？\s*[7７]/.test(t)), await s.screenOf(page));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__spoken.some((u) => u.text.includes('どのみちにする？')), { timeout: s.WAIT_MS });
    const spoken = await page.evaluate(() => window.__spoken);
    assert.ok(spoken.every((u) => u.lang === 'ja-JP' && u.voice === 'ja-JP'), JSON.stringify(spoken));
    // The repeat key says the last texts again.
    const count = spoken.length;
    await page.click('#keys .speak-again');
    const again = await page.evaluate(() => ({ spoken: window.__spoken, cancelled: window.__cancelled }));
    assert.ok(again.spoken.length > count && again.cancelled === 1, JSON.stringify(again));
    assert.deepStrictEqual(again.spoken.slice(count).map((u) => u.text), spoken.slice(-(again.spoken.length - count)).map((u) => u.text));
    // Remembered.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    assert.strictEqual(await page.evaluate(() => document.getElementById('speech').checked), true);
  });
});

test('without a Japanese voice the switch says so', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await standInSpeech(page, [{ lang: 'en-US', name: 'English' }]);
    await s.openGame(browser, url, '/L20', { page });
    await s.waitForScreen(page, 'なんばんのケシモ');
    const shown = await page.evaluate(() => ({ disabled: document.getElementById('speech').disabled, note: document.getElementById('speech-note').textContent }));
    assert.deepStrictEqual(shown, { disabled: true, note: 'この ブラウザには にほんごの こえが ありません。' });
  });
});
