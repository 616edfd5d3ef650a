// The offline copy (sw.js). A new build's worker caches its files beside
// the old ones and takes over once no page of the old build is open, so a
// page is always served from one build. The page in one file has no worker
// beside it (and needs none: it is its own offline copy). Resolves with
// whether the offline copy is ready; a page that gets none says so.
import { carriesModuleFiles, loadedCopies } from './module-files.js';
import { notice } from './ui.js';

// On a first visit the page hands the worker the files it fetched itself
// (module-files.js) in the cache PAGE_COPIES, which the worker's install
// takes them from (checked like any other copy) and then drops.
const PAGE_COPIES = 'kesimo.page-copies';

async function handOverCopies() {
  const copies = loadedCopies();
  if (copies.length === 0) return false;
  try {
    const cache = await caches.open(PAGE_COPIES);
    await Promise.all(copies.map(([file, response]) => cache.put(new URL(file, document.baseURI).href, response)));
    return true;
  } catch (err) {
    // The worker fetches them itself.
    console.info('KESIMO: the loaded files not handed to the offline copy', err.message);
    return false;
  }
}

// Copies that no install took (a page loaded past its worker, as a forced
// reload does, whose build is the one installed) are not kept.
function dropCopiesUntaken(registration) {
  if (registration.installing || registration.waiting) return;
  caches.delete(PAGE_COPIES).catch((err) => console.info('KESIMO: the handed files stay until the next install', err.message));
}

export async function registerServiceWorker() {
  if (carriesModuleFiles || !('serviceWorker' in navigator) || window.location.protocol === 'file:') return false;
  let registration;
  const handed = !navigator.serviceWorker.controller && await handOverCopies();
  try {
    registration = await navigator.serviceWorker.register('sw.js');
  } catch (err) {
    notice('この ページは オフラインでは つかえません (' + err.message + ')。', err);
    return false;
  }
  // Each later visit asks the server for a new build (a first visit has
  // just fetched the worker: it asks nothing more); offline the question
  // just fails, and the copy there is the one in use.
  if (registration.active && !registration.installing) {
    const asked = registration.update().catch((err) => console.info('KESIMO: no newer build asked for', err.message));
    if (handed) asked.then(() => dropCopiesUntaken(registration));
  }
  // A worker that finds a file not of its build installs nothing.
  const installing = registration.installing;
  const refused = new Promise((resolve) => {
    if (!installing) return;
    if (installing.state === 'redundant') resolve(false);
    installing.addEventListener('statechange', () => { if (installing.state === 'redundant') resolve(false); });
  });
  const ready = await Promise.race([navigator.serviceWorker.ready.then(() => true), refused]);
  if (!ready) notice('オフラインの コピーを つくれませんでした (サーバーの ファイルが この ページの ものと ちがいます)。');
  return ready;
}
