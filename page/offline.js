// The offline copy (sw.js). A new build's worker caches its files beside
// the old ones and takes over once no page of the old build is open, so a
// page is always served from one build. The page in one file has no worker
// beside it (and needs none: it is its own offline copy). Resolves with
// whether the offline copy is ready; a page that gets none says so.
import { carriesModuleFiles } from './module-files.js';
import { notice } from './ui.js';

export async function registerServiceWorker() {
  if (carriesModuleFiles || !('serviceWorker' in navigator) || window.location.protocol === 'file:') return false;
  let registration;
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
    registration.update().catch((err) => console.info('KESIMO: no newer build asked for', err.message));
  }
  await navigator.serviceWorker.ready;
  return true;
}
