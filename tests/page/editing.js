// Shared steps of the editor's and the shared links' browser tests.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

// Teachers' files of questions: a Shift-JIS CSV as Excel saves it, a UTF-8
// CSV with a byte order mark, a tab-separated paste, Aiken and GIFT.
const IMPORT_FIXTURES = path.join(s.ROOT, 'tests', 'programs', 'import');

// What vexc --convert writes (in dir) for a fixture (the status is 1: each has faulty rows).
function convertedFixture(dir, file) {
  const out = path.join(dir, 'MONDAI.VEX');
  try {
    execFileSync(path.join(s.NATIVE, 'vexc'), ['--convert', path.join(IMPORT_FIXTURES, file), out], { timeout: 20000 });
  } catch (e) { /* exit status 1 */ }
  return fs.readFileSync(out);
}

// Opens the editor with the button `selector` of the panel.
async function openEditor(page, selector) {
  await page.evaluate(() => { document.getElementById('panel').open = true; });
  await page.waitForFunction((sel) => !document.querySelector(sel).hidden, { timeout: s.WAIT_MS }, selector);
  await page.click(selector);
  await page.waitForFunction(() => document.getElementById('editor').open, { timeout: s.WAIT_MS });
}

// The sample titled `title` chosen in the panel's list to copy from, once
// the list holds it; its id.
async function chooseSample(page, title) {
  await page.evaluate(() => { document.getElementById('panel').open = true; });
  const option = await page.waitForFunction((t) => [...document.querySelectorAll('#editor-sample option')].find((o) => o.textContent === t),
    { timeout: s.WAIT_MS }, title);
  const id = await option.evaluate((o) => o.value);
  await page.select('#editor-sample', id);
  return id;
}

// A field's count and note as the editor shows them.
function field(page, id) {
  return page.evaluate((fieldId) => ({
    count: document.getElementById(fieldId + '-count').textContent,
    note: document.getElementById(fieldId + '-note').textContent,
    invalid: document.getElementById(fieldId).getAttribute('aria-invalid'),
  }), id);
}

function text(page, selector) {
  return page.$eval(selector, (el) => el.textContent);
}

// The question and choices the tests write in row q (from 2 on).
function rowLines(q) {
  return ['どうぶつの もんだい ' + q, 'いぬ', 'ねこ', 'とり'];
}

// Fills rows from..25 as a user's input would (input events on each field).
async function fillRows(page, from) {
  const rows = [];
  for (let q = from; q <= 25; q++) rows.push([q, rowLines(q)]);
  await page.evaluate((all) => {
    for (const [q, lines] of all) {
      const ids = [`editor-q${q}`, `editor-q${q}-c1`, `editor-q${q}-c2`, `editor-q${q}-c3`];
      ids.forEach((id, k) => {
        const input = document.getElementById(id);
        input.value = lines[k];
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      const select = document.getElementById(`editor-q${q}-answer`);
      select.value = '1';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }, rows);
}

// Clicks each button and waits for the file it downloads; returns the files' bytes by name.
async function downloads(page, dir, buttons, names) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const files = {};
  for (let i = 0; i < buttons.length; i++) {
    const file = path.join(dir, names[i]);
    await page.click(buttons[i]);
    const start = Date.now();
    while (!fs.existsSync(file)) {
      if (Date.now() - start > s.WAIT_MS) throw new Error(`no download ${names[i]}: ${fs.readdirSync(dir)}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    files[names[i]] = fs.readFileSync(file);
  }
  await session.detach();
  return files;
}

// From the first lane prompt of a course, down the middle lane until a
// question is asked; returns its step number.
async function walkToQuestion(page) {
  for (let step = 0; step < 25; step++) {
    await s.waitUntilScreen(page, () => /どのみちにする？|なぞをといて|もういちど/.test(window.kesimoTest.screenRows().join('\n')));
    const screen = await s.screenOf(page);
    if (screen.includes('なぞをといて')) {
      const number = /Ｎｏ．([０-９]+)/.exec(screen);
      return Number(number[1].replace(/[０-９]/g, (d) => String(d.charCodeAt(0) - 0xff10)));
    }
    if (screen.includes('もういちど')) break;
    await s.pressUntil(page, 'ArrowDown', (x) => !x.includes('どのみちにする？') || x.includes('なぞをといて'));
  }
  throw new Error('no question was asked:\n' + await s.screenOf(page));
}

module.exports = { openEditor, chooseSample, field, text, rowLines, fillRows, downloads, walkToQuestion, IMPORT_FIXTURES, convertedFixture };
