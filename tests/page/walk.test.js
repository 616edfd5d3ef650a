// A course walked to the goal with real key events: the course number typed
// at the prompt, a lane chosen with a cursor key at every step; every step's
// header shows its number and the points.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const { walk } = require('./walking');

test('a course walked to the goal with the cursor keys shows the points on every header', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20 /G');
    const { headers, end } = await walk(page, 7, ['ArrowDown']);
    assert.ok(end.includes('ゴール'), end);
    assert.deepStrictEqual(headers.map((h) => h.step), Array.from({ length: 25 }, (_, i) => i + 1));
    assert.strictEqual(headers[0].points, 10);
    // From one header to the next the points change by a lane's worth: 0, +5 or -3 to -7.
    for (let i = 1; i < headers.length; i++) {
      const change = headers[i].points - headers[i - 1].points;
      assert.ok(change === 0 || change === 5 || (change <= -3 && change >= -7), JSON.stringify(headers));
      assert.ok(headers[i].points > 0, JSON.stringify(headers));
    }
  });
});

