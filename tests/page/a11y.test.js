// The accessibility checker axe-core (pinned in package-lock.json), run in
// the page at the title, with the panel open and in the editor: no violation
// of serious or critical impact, none of the page's structure (one main
// landmark, a heading, all content in landmarks), and every text at the
// enhanced contrast (7:1, 4.5:1 when large).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const s = require('./support');

const AXE = path.join(s.ROOT, 'node_modules', 'axe-core', 'axe.min.js');

const STRUCTURE = ['landmark-one-main', 'page-has-heading-one', 'region', 'color-contrast-enhanced'];

async function violations(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: AXE });
  const found = await page.evaluate(async () => (await window.axe.run(document, { rules: { 'color-contrast-enhanced': { enabled: true } } })).violations
    .map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) })));
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical' || STRUCTURE.includes(v.id));
}

test('axe-core finds nothing serious at the title, with the panel open and in the editor', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.deepStrictEqual(await violations(page), []);
    await page.evaluate(() => { document.getElementById('panel').open = true; });
    assert.deepStrictEqual(await violations(page), []);
    await page.click('#editor-new');
    await page.waitForFunction(() => document.getElementById('editor').open);
    await page.type('#editor-title', 'ねこの もんだい');
    assert.deepStrictEqual(await violations(page), []);
  });
});
