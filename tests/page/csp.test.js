// The page's Content-Security-Policy (its meta tag, and the header the
// server sends): nothing the page does breaks it — the title, a link made in
// the editor with its QR code, the link opened, a walk — in the hosted page
// and in kesimo.html, whose inline scripts it allows by their hashes.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { pathToFileURL } = require('node:url');
const s = require('./support');
const e = require('./editing');
const { walk } = require('./walking');

async function watchViolations(page) {
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push(`${event.violatedDirective} ${event.blockedURI} ${event.sourceFile}:${event.lineNumber}`);
    });
  });
}

const violations = (page) => page.evaluate(() => window.__violations);

// A script the page does not own is refused, and the refusal is seen.
async function assertEnforced(page) {
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.__ran = true;';
    document.head.appendChild(script);
  });
  await page.waitForFunction(() => window.__violations.length > 0, { timeout: s.WAIT_MS });
  assert.strictEqual(await page.evaluate(() => window.__ran), undefined);
}

test('the hosted page keeps its Content-Security-Policy through a title, a link with its QR code, the link opened and a walk', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await watchViolations(page);
    const response = await page.goto(`${url}index.html?args=${encodeURIComponent('/L20 /G')}`, { waitUntil: 'load' });
    assert.match(response.headers()['content-security-policy'] || '', /script-src 'self' 'wasm-unsafe-eval'/);
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, 'なんばんのケシモ');

    await e.chooseSample(page, 'いきもの');
    await e.openEditor(page, '#editor-copy');
    await page.click('#editor-share');
    await page.waitForFunction(() => document.getElementById('share').open && document.getElementById('share-link').value !== '', { timeout: s.WAIT_MS });
    const link = await page.$eval('#share-link', (el) => el.value);
    assert.ok(await page.$eval('#share-qr', (c) => c.width > 0 && c.height > 0));
    await page.click('#share-close');
    await page.click('#editor-close');

    const receiver = await browser.newPage();
    await watchViolations(receiver);
    await receiver.goto(link, { waitUntil: 'load' });
    await receiver.waitForFunction(() => document.getElementById('shared').open && !document.getElementById('shared-yes').hidden, { timeout: s.WAIT_MS });
    assert.deepStrictEqual(await violations(receiver), []);
    await receiver.close();

    await page.bringToFront();
    await page.focus('#screen');
    await walk(page, 7, ['ArrowDown']);
    assert.deepStrictEqual(await violations(page), []);
    await assertEnforced(page);
  });
});

test('kesimo.html from the disk keeps its own policy (its inline scripts by their hashes) through a title and a walk', async () => {
  const browser = await s.launchBrowser();
  try {
    const page = await browser.newPage();
    await watchViolations(page);
    await page.goto(`${pathToFileURL(s.WEB).href}/kesimo.html?args=${encodeURIComponent('/L20 /G')}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.match(policy, /script-src 'wasm-unsafe-eval' 'sha256-[^']+' 'sha256-[^']+'/);
    assert.doesNotMatch(policy, /'unsafe-inline'/);
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.focus('#screen');
    await walk(page, 7, ['ArrowDown']);
    assert.deepStrictEqual(await violations(page), []);
    await assertEnforced(page);
  } finally {
    await browser.close();
  }
});
