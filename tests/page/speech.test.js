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

// Each text once and whole: opening the chooser says its heading and genre
// once (not also as one text run together, nor again when the list is drawn
// anew for another genre); the genre menu drawn over the list says the menu,
// not the list's words it cuts off. What the live region receives is kept
// batch by batch.
test('the live region says each text once, whole, in the chooser and its genre menu', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.__batches = [];
      document.addEventListener('DOMContentLoaded', () => new MutationObserver((changes) => {
        for (const change of changes) for (const n of change.addedNodes) window.__batches.push([...n.childNodes].map((p) => p.textContent));
      }).observe(document.getElementById('live'), { childList: true }));
    });
    await s.openGame(browser, url, '/L20', { page });
    await s.waitForScreen(page, '問題:たしざん');
    const saidSoFar = (text) => page.waitForFunction((t) => window.__batches.some((b) => b.some((x) => x.includes(t))), { timeout: s.WAIT_MS }, text)
      .catch(async () => assert.fail(`${text} not said: ${JSON.stringify(await page.evaluate(() => window.__batches))}`));
    assert.ok(await s.pressUntil(page, 'Tab', (t) => t.includes('いまの問題のジャンル')), await s.screenOf(page));
    await saidSoFar('九九9');
    assert.ok(await s.pressUntil(page, 'F5', (t) => t.includes('ジャンルを選んで！')), await s.screenOf(page));
    await saidSoFar('しゃかい');
    const menuAt = await page.evaluate(() => window.__batches.findIndex((b) => b.includes('ジャンルを選んで！')));
    assert.ok(await s.pressUntilHighlighted(page, 'ArrowDown', 'こくご'), await s.screenOf(page));
    assert.ok(await s.pressUntil(page, 'Enter', (t) => t.includes('はんたい')), await s.screenOf(page));
    await page.waitForFunction(() => window.__batches.some((b) => b.some((t) => t.includes('はんたい'))), { timeout: s.WAIT_MS });
    const batches = await page.evaluate(() => window.__batches);
    const all = batches.flat();
    const story = JSON.stringify(batches);
    for (const batch of batches) assert.strictEqual(new Set(batch).size, batch.length, 'a text twice in one batch: ' + story);
    for (const text of ['問 題 集 を 選 ぶ', 'いまの問題のジャンル', '変えるときは､［F5］', 'カーソルを移動して、［実行(Enter)］を押して下さい。']) {
      assert.strictEqual(all.filter((t) => t === text).length, 1, `${text}: ${story}`);
    }
    assert.ok(!all.some((t) => t.includes('選 ぶ さんすう')), story);
    assert.deepStrictEqual(['ジャンルを選んで！', 'さんすう', 'こくご', 'せいかつ・りか', 'しゃかい'].filter((t) => !batches[menuAt].includes(t)), [], story);
    // No piece of a list's row cut off where the menu covers it: a text said
    // is the start of another only as its whole first words.
    for (const piece of all) {
      for (const whole of all) {
        if (whole.length > piece.length && whole.startsWith(piece)) assert.match(whole.slice(piece.length), /^\s/u, `${piece} cut from ${whole}: ${story}`);
      }
    }
  });
});
