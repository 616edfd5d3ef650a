// The player's record: a course answered wrong at every question is found in
// きろく, "まちがえた もんだいで あそぶ" plays exactly the questions asked, and a
// question answered right later is gone from the next such collection. The
// result card's code, read in a fresh profile's tally, gives its row in the
// CSV; a code with one character changed is refused.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const FULL = '０１２３４５６７８９';
const wide = (n) => [...String(n)].map((d) => FULL[Number(d)]).join('');
const LANE_KEY = [null, 'ArrowLeft', 'ArrowDown', 'ArrowRight'];

// Every step asks: question n is "もんだいn", its right choice 2.
function everyStepAsks(title) {
  const lines = [`※1 ${title}`];
  for (let q = 1; q <= 25; q++) lines.push(`もんだい${q}`, `ア${q}`, `イ${q}`, `ウ${q}`, '2');
  return lines.join('\n') + '\n';
}

// The course's own draws (seed 900429 plus the course number), to pick a
// plain lane (one that asks) at every step.
function courseDraws(number) {
  let seed = 900429 + number;
  const next = (range) => {
    seed = (seed * 97 + 3) % 1000000;
    return (Math.floor(seed / 1000) % range) + 1;
  };
  return {
    lanes() {
      const values = [0, 0, 0, 0];
      values[next(3)] = 5;
      const penaltyLane = next(3);
      values[penaltyLane] = next(5) - 8;
      return values;
    },
    penalty: () => next(5) - 8,
  };
}

// The prompts throw away keys typed while they are drawn: each key is
// pressed until the screen shows it was taken.
const leave = (page) => s.pressUntil(page, 'Escape', (screen) => screen.includes('ま た ね'));

// Plays course 1 taking a plain lane at every step; answers(step) gives '2'
// (right) or '3' (wrong) for a step that asks. Ends at the dead end or the
// goal (left with Esc), or quits with Esc at the prompt after lastStep.
// Resolves with the steps whose question was asked.
async function play(page, asks, answers, lastStep = 25) {
  await s.waitForScreen(page, 'なんばんのケシモ');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  const draws = courseDraws(1);
  let points = 10;
  const asked = [];
  for (let step = 1; step <= 25; step++) {
    await s.waitUntilScreen(page, (n) => {
      const rows = window.kesimoTest.screenRows();
      const headers = rows.filter((r) => r.includes('Ｎｏ．'));
      return headers.length > 0 && headers[headers.length - 1].includes('Ｎｏ．' + n + ' ') && rows.join('\n').includes('どのみちにする？');
    }, wide(step));
    if (step > lastStep) {
      assert.ok(await leave(page), await s.screenOf(page));
      return asked;
    }
    const values = draws.lanes();
    const lane = values.indexOf(0, 1);
    assert.ok(await s.pressUntil(page, LANE_KEY[lane], (screen) => !screen.includes('どのみちにする？')), await s.screenOf(page));
    if (asks(step)) {
      await s.waitUntilScreen(page, (q) => {
        const screen = window.kesimoTest.screenRows().join('\n');
        return screen.includes(q) && screen.includes('なぞをといて');
      }, `もんだい${step}`);
      const answer = answers(step);
      assert.ok(await s.pressUntil(page, answer, (screen) => !screen.includes('なぞをといて')), await s.screenOf(page));
      asked.push(step);
      points += answer === '2' ? 5 : draws.penalty();
    }
    if (points <= 0) {
      await s.waitForScreen(page, 'ざんねん');
      assert.ok(await leave(page), await s.screenOf(page));
      return asked;
    }
  }
  await s.waitForScreen(page, 'ゴール');
  assert.ok(await leave(page), await s.screenOf(page));
  return asked;
}

// The questions of the collection in use (VEX.DAT): the steps that ask.
function questionsInUse(page) {
  return page.evaluate(() => {
    const m = window.kesimoTest.module;
    const read = m.kesimo.readCollection(m.FS.readFile('/play/VEX.DAT'));
    return { title: read.title, asked: read.records.map((r, i) => (r.answer ? i + 1 + ':' + r.lines[0] : null)).filter(Boolean) };
  });
}

// The rows of きろく once `check` (run in the page on them) holds.
async function recordRows(page, check) {
  await page.evaluate(() => { if (!document.getElementById('record').open) document.getElementById('record').showModal(); });
  await page.waitForFunction((fn) => {
    const rows = [...document.querySelectorAll('#record-rows tr')].map((tr) => [...tr.children].map((td) => td.textContent));
    return new Function('rows', `return (${fn})(rows)`)(rows);
  }, { timeout: s.WAIT_MS }, check.toString());
  return page.evaluate(() => [...document.querySelectorAll('#record-rows tr')].map((tr) => [...tr.children].map((td) => td.textContent)));
}

// Stores and takes a collection once the page has read its play folder and
// started the game, then starts the page again with it.
async function useCollection(page, text, name) {
  await s.waitForScreen(page, 'なんばんのケシモ');
  await page.evaluate(async (t, n) => {
    await window.kesimoTest.ready();
    const k = window.kesimoTest.module.kesimo;
    const stored = k.storeCollection(t, n);
    if (!stored.ok) throw new Error(JSON.stringify(stored));
    const taken = k.takeOwnCollection(stored.name);
    if (!taken.ok) throw new Error(JSON.stringify(taken));
    await k.savePlayFolder();
  }, text, name);
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
}

async function playWrongOnes(page, buttonOf) {
  const reloaded = page.waitForNavigation({ waitUntil: 'load' });
  await page.evaluate(buttonOf);
  await reloaded;
  await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
  await s.waitForScreen(page, 'なんばんのケシモ');
}

test('きろく counts a course answered wrong; its wrong questions are played, and one answered right is gone next time', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await useCollection(page, everyStepAsks('きろく'), 'KIROKU');
    await s.waitForScreen(page, '問題:きろく');

    // Every question answered wrong, to the dead end.
    const asked = await play(page, () => true, () => '3');
    assert.ok(asked.length >= 2, JSON.stringify(asked));
    const rows = await recordRows(page, (r) => r.some((row) => row[0] === 'きろく' && row[1].startsWith('1')));
    const row = rows.find((r) => r[0] === 'きろく');
    assert.strictEqual(row[1], '1 かい');          // games
    assert.strictEqual(row[2], '0 かい');          // goals
    assert.strictEqual(row[3], `0 / ${asked.length} もん`);
    assert.ok(row[5].includes(`(${asked.length})`), row[5]);

    // The questions got wrong, played: exactly those asked.
    await playWrongOnes(page, () => [...document.querySelectorAll('#record-rows tr')]
      .find((tr) => tr.children[0].textContent === 'きろく').querySelector('button').click());
    const first = await questionsInUse(page);
    assert.strictEqual(first.title, 'まちがい');
    assert.deepStrictEqual(first.asked, asked.map((q) => `${q}:もんだい${q}`));
    await s.waitForScreen(page, '問題:まちがい');

    // The first one answered right, the others wrong; then the next such
    // collection holds the others only.
    const mistakes = new Set(asked);
    await play(page, (step) => mistakes.has(step), (step) => (step === asked[0] ? '2' : '3'), asked[asked.length - 1]);
    await recordRows(page, new Function('r', `return r.some((row) => row[0] === 'きろく' && row[5].includes('(${asked.length - 1})'));`));
    await playWrongOnes(page, () => [...document.querySelectorAll('#record-rows tr')]
      .find((tr) => tr.children[0].textContent === 'きろく').querySelector('button').click());
    const second = await questionsInUse(page);
    assert.deepStrictEqual(second.asked, asked.slice(1).map((q) => `${q}:もんだい${q}`));

    // Cleared after asking.
    await recordRows(page, (r) => r.length === 2);
    page.once('dialog', (d) => d.accept());
    await page.click('#record-clear');
    await page.waitForFunction(() => document.querySelectorAll('#record-rows tr').length === 0 &&
      !document.getElementById('record-empty').hidden, { timeout: s.WAIT_MS });
  });
});

test('a result card\'s code read in a fresh profile\'s tally gives its CSV row; one character changed is refused', async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-tally-'));
  try {
    let code;
    let asked;
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20', { beforeLoad: s.countPrintDialogs });
      await useCollection(page, everyStepAsks('カード'), 'CARD');
      await page.evaluate(() => { if (!document.getElementById('record').open) document.getElementById('record').showModal(); });
      await page.$eval('#record-name', (el) => { el.value = 'やまだ はなこ'; });
      await page.click('#record-name-keep');
      await page.waitForFunction(() => document.getElementById('record-status').textContent !== '', { timeout: s.WAIT_MS });
      assert.strictEqual(await page.$eval('#record-status', (el) => el.textContent), 'なまえを おぼえました。');
      await page.click('#record-close');
      // The first question right, the others wrong, to the dead end.
      asked = await play(page, () => true, (step) => (step === 1 ? '2' : '3'));
      await page.waitForFunction(() => !document.getElementById('record-after').hidden, { timeout: s.WAIT_MS });
      await page.click('#record-after-card');
      await page.waitForFunction(() => document.getElementById('card').open, { timeout: s.WAIT_MS });
      const card = await page.evaluate(() => ({
        text: document.getElementById('card-view').textContent,
        code: document.querySelector('#card-view .card-code .card-value').textContent,
        qr: !document.getElementById('card-qr').hidden,
      }));
      assert.ok(card.text.includes('やまだ はなこ') && card.text.includes('カード') && card.text.includes(`1 / ${asked.length} もん`) &&
        card.text.includes('ゆきどまり'), card.text);
      assert.ok(card.qr);
      assert.ok(card.code.length >= 20 && card.code.length <= 80, card.code);
      code = card.code;
      // Printed: the card with its QR code on the sheet, the course's sheet left out.
      await page.click('#card-print');
      await page.waitForFunction(() => window.__printCalls === 1, { timeout: s.WAIT_MS });
      const sheet = await page.evaluate(() => ({
        cards: [...document.querySelectorAll('#card-sheet .card')].map((c) => c.textContent),
        qr: document.querySelectorAll('#card-sheet .card img.card-qr').length,
        printing: document.body.classList.contains('printing-cards'),
      }));
      assert.strictEqual(sheet.cards.length, 1);
      assert.ok(sheet.cards[0].includes(code), sheet.cards[0]);
      assert.strictEqual(sheet.qr, 1);
      assert.ok(sheet.printing);
    });

    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
      await page.evaluate(() => { if (!document.getElementById('record').open) document.getElementById('record').showModal(); });
      await page.click('#tally-open');
      // One character changed: another digit of the code's alphabet.
      const at = code.search(/[0-9A-Z]/);
      const changed = code.slice(0, at) + (code[at] === '7' ? '8' : '7') + code.slice(at + 1);
      // Pasted as a list: the changed one, then the right one twice.
      await page.$eval('#tally-codes', (el, text) => { el.value = text; }, changed + '\n' + code + '\n' + code.toLowerCase());
      await page.click('#tally-add');
      await page.waitForFunction(() => document.getElementById('tally-status').textContent !== '', { timeout: s.WAIT_MS });
      const tally = await page.evaluate(() => ({
        status: document.getElementById('tally-status').textContent,
        rows: [...document.querySelectorAll('#tally-rows tr')].map((tr) => [...tr.children].map((td) => td.textContent)),
      }));
      assert.ok(tally.status.includes(changed), tally.status);
      assert.strictEqual(tally.rows.length, 1, JSON.stringify(tally.rows));
      assert.deepStrictEqual(tally.rows[0].slice(0, 4), ['やまだ はなこ', 'カード', `1 / ${asked.length}`, 'ゆきどまり']);
      await page.click('#tally-csv');
      const file = path.join(downloads, 'seiseki.csv');
      for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 100));
      const bytes = fs.readFileSync(file);
      assert.deepStrictEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
      const lines = bytes.toString('utf8').slice(1).split('\r\n');
      assert.strictEqual(lines.length, 3, JSON.stringify(lines));
      assert.ok(lines[1].startsWith(`"やまだ はなこ","カード","1","${asked.length}","ゆきどまり"`), lines[1]);
      assert.ok(lines[1].endsWith(`"${code}"`), lines[1]);
    });
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});

test('two tabs that record at once lose none of each other\'s answers', async () => {
  await s.withGame(async ({ browser, url }) => {
    const tabs = [await s.openGame(browser, url, '/L20'), await s.openGame(browser, url, '/L20')];
    const judged = { collection: { title: 'ふたつ', author: '' }, step: 3, texts: ['とい', 'あ', 'い', 'う'], answer: 1, choice: 2, right: false };
    await Promise.all(tabs.map((tab) => tab.evaluate(async (j) => {
      const store = await import('./record-store.js');
      await Promise.all(Array.from({ length: 20 }, () => store.recordQuestion(j)));
    }, judged)));
    const record = await tabs[0].evaluate(async () => {
      const store = await import('./record-store.js');
      const r = await store.readRecord();
      return { collections: r.collections.map((c) => [c.title, c.asked, c.right]), questions: [...r.questions.values()].map((q) => q.wrong) };
    });
    assert.deepStrictEqual(record, { collections: [['ふたつ', 40, 0]], questions: [40] });
  });
});
