// WebKit for the browser tests and the bench: WebKitGTK's MiniBrowser,
// driven over WebDriver (WebKitWebDriver, selenium-webdriver as the client)
// on a display of its own (Xvfb). Each launch is a fresh browser: WebKitGTK
// runs an automated session without a disk (no HTTP cache, storage kept
// only while the browser runs). With a profile folder, the browser is
// webkit-browser.py, the same engine keeping its HTTP cache, service workers
// and storage in that folder, as a browser on a phone or tablet does.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Builder } = require('selenium-webdriver');
const { DriverService } = require('selenium-webdriver/remote');
const { WAIT_MS } = require('./support');

const DRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';

// An X server on a display number it picks itself; resolves once it takes
// connections (it writes the number then).
function startDisplay() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    let errors = '';
    xvfb.stderr.on('data', (chunk) => { errors += chunk; });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors.slice(-300)}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolve({ display: ':' + said.trim(), stop: () => xvfb.kill() });
    });
  });
}

const PROFILE_BROWSER = path.join(__dirname, 'webkit-browser.py');

// A fresh WebKit: { driver, close() }; with `keptProfile`, one that keeps
// its profile in a fresh folder of its own (gone once it is closed).
async function launchWebKit({ keptProfile = false } = {}) {
  const profile = keptProfile ? fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-wk-profile-')) : null;
  const dropProfile = () => { if (profile) fs.rmSync(profile, { recursive: true, force: true }); };
  let display = null;
  let service = null;
  try {
    display = await startDisplay();
    service = new DriverService.Builder(DRIVER).setLoopback(true).setHostname('127.0.0.1')
      .setEnvironment({ ...process.env, DISPLAY: display.display }).build();
    const address = await service.start(WAIT_MS);
    const driver = await new Builder().usingServer(address).withCapabilities(profile ? {
      browserName: 'kesimo-webkit',
      'webkitgtk:browserOptions': { binary: PROFILE_BROWSER, args: [`--profile=${profile}`] },
    } : {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { args: ['--automation'] },
    }).build();
    await driver.manage().setTimeouts({ script: WAIT_MS, pageLoad: WAIT_MS });
    return {
      driver,
      async close() {
        await driver.quit().catch(() => {});
        await service.kill();
        display.stop();
        dropProfile();
      },
    };
  } catch (err) {
    if (service) await service.kill();
    if (display) display.stop();
    dropProfile();
    throw err;
  }
}

// Resolves with what `script` (run in the page, with `args`) returns once it
// is truthy; fails with `what` and the screen after WAIT_MS.
async function whenTrue(driver, what, script, ...args) {
  try {
    return await driver.wait(() => driver.executeScript(script, ...args).catch(() => null), WAIT_MS, what);
  } catch (err) {
    const screen = await driver.executeScript('return window.kesimoTest ? window.kesimoTest.screenRows().join("\\n") : "(no screen)"')
      .catch((e) => `(no screen: ${e.message})`);
    throw new Error(`${err.message}; the screen:\n${screen}`);
  }
}

// Waits until the game's screen holds `text`.
function waitForScreen(driver, text) {
  return whenTrue(driver, `the screen never showed ${text}`,
    'return !!(window.kesimoTest && window.kesimoTest.module) && window.kesimoTest.screenRows().join("\\n").includes(arguments[0])', text);
}

// What a promise made in the page (by `body`, an async function's body that
// reads `args`) resolves to; a rejection fails with its message.
async function inPage(driver, body, ...args) {
  const answer = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
      .then((value) => done({ value }), (err) => done({ failed: String(err && err.message || err) }));`, ...args);
  if (answer.failed !== undefined) throw new Error(answer.failed);
  return answer.value;
}

module.exports = { launchWebKit, whenTrue, waitForScreen, inPage };
