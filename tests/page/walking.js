// Walking a course in the page with the keys: the course number at the
// prompt, then one key per step until the goal or a dead end.
'use strict';
const s = require('./support');

const FULL = '０１２３４５６７８９';
const number = (text) => Number([...text].map((ch) => (FULL.includes(ch) ? FULL.indexOf(ch) : ch)).join('').replace('－', '-'));

// The header of the step on the screen: { step, points } or null.
function header(screen) {
  const m = /Ｎｏ．([０-９]+).*ポイント:([－０-９]+)/.exec(screen.split('\n').filter((row) => row.includes('Ｎｏ．')).pop() || '');
  return m ? { step: number(m[1]), points: number(m[2]) } : null;
}

async function walk(page, course, lanes) {
  await s.waitForScreen(page, 'なんばんのケシモ');
  await page.keyboard.type(String(course));
  await page.keyboard.press('Enter');
  const headers = [];
  for (let press = 0; press < 200; press++) {
    await s.waitUntilScreen(page, () => {
      const t = window.kesimoTest.screenRows().join('\n');
      return t.includes('どのみちにする？') || t.includes('もういちど');
    });
    const screen = await s.screenOf(page);
    if (screen.includes('もういちど')) return { headers, end: screen };
    const h = header(screen);
    if (h && (!headers.length || headers[headers.length - 1].step !== h.step)) headers.push(h);
    if (headers.length === 1 && h && press === 0) await s.screenshot(page, 'step.png');
    await page.keyboard.press(lanes[press % lanes.length]);
    await page.waitForFunction((before) => window.kesimoTest.screenRows().join('\n') !== before,
      { timeout: 2000, polling: 'raf' }, screen).catch(() => {});
  }
  throw new Error('the walk never ended:\n' + await s.screenOf(page));
}

module.exports = { walk, header, number };
