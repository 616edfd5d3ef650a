// Later visits of two builds of the hosted page, timed alternately in the
// same conditions as make bench-web times them (bench.js's reloads: from
// navigation start to the end of the first frame showing the title): each
// build served from its own folder to a browser of its own, a few reloads
// of one, then of the other, round after round; then each one's median.
// With --trace FILE, one more later visit of the first build is recorded
// as a Chromium trace (chrome://tracing, or ui.perfetto.dev) in FILE.
//   node tests/page/later-visit.js [--rounds N] [--trace FILE] FOLDER [FOLDER...]
// A folder of a build whose page was one script (no main.js; its hooks
// were window.kesimo) is timed through those hooks.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support');
const { median, titleTimesOnReloads } = require('./bench');

const PER_ROUND = 3;

function options(argv) {
  const given = { rounds: 7, trace: null, folders: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--rounds') given.rounds = Number(argv[++i]);
    else if (argv[i] === '--trace') given.trace = argv[++i];
    else given.folders.push(path.resolve(argv[i]));
  }
  if (given.folders.length === 0 || !(given.rounds > 0)) {
    console.error('usage: node tests/page/later-visit.js [--rounds N] [--trace FILE] FOLDER [FOLDER...]');
    process.exit(2);
  }
  return given;
}

// The earlier hooks (window.kesimo: screenRows and args) as kesimoTest.
function earlierHooks() {
  if ('kesimoTest' in window) return;
  Object.defineProperty(window, 'kesimoTest', {
    get: () => (window.kesimo && window.kesimo.screenRows
      ? { module: true, args: window.kesimo.args, screenRows: window.kesimo.screenRows } : undefined),
  });
}

async function openBuild(folder) {
  const server = await s.startServer(folder);
  const browser = await s.launchBrowser();
  const page = await browser.newPage();
  if (!fs.existsSync(path.join(folder, 'main.js'))) {
    await page.evaluateOnNewDocument(earlierHooks);
  }
  await s.openGame(browser, server.url, undefined, { page });
  await s.waitForScreen(page, 'なんばんのケシモ');
  // The first later visit fills what the browser keeps of it (the compiled
  // module among them); it is not counted.
  await titleTimesOnReloads(page, 2);
  return { folder, server, browser, page, times: [] };
}

const TRACE = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute', 'disabled-by-default-v8.compile',
  'blink', 'loading', 'ServiceWorker', 'toplevel', 'disabled-by-default-devtools.timeline.frame', 'devtools.timeline.async'];

async function main() {
  const given = options(process.argv.slice(2));
  const builds = [];
  try {
    for (const folder of given.folders) builds.push(await openBuild(folder));
    for (let round = 0; round < given.rounds; round++) {
      for (const build of builds) build.times.push(...await titleTimesOnReloads(build.page, PER_ROUND));
    }
    if (given.trace) {
      const { page } = builds[0];
      await page.tracing.start({ path: given.trace, categories: TRACE });
      const [time] = await titleTimesOnReloads(page, 1);
      await page.tracing.stop();
      console.log(`trace of one later visit (${time.toFixed(0)} ms) of ${builds[0].folder}: ${given.trace}`);
    }
  } finally {
    for (const build of builds) {
      await build.browser.close();
      await build.server.close();
    }
  }
  const first = median(builds[0].times);
  for (const build of builds) {
    const m = median(build.times);
    const ratio = build === builds[0] ? '' : ` (${(m / first).toFixed(2)} of the first)`;
    console.log(`${build.folder}: ${m.toFixed(0)} ms median of ${build.times.length} later visits, ` +
      `${Math.min(...build.times).toFixed(0)}–${Math.max(...build.times).toFixed(0)} ms${ratio}`);
  }
}

main().catch((err) => { console.error(err); process.exit(1); });
