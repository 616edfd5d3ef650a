// The play folder in the browser's storage: read at the start (a first
// visit gets the samples), brought together with the storage after the
// programs or the page changed files, and again when the page comes back
// to the front (what another tab or copy of the page stored comes in; the
// module's play-storage.js merges, one page at a time). Saves asked for
// while one runs make one more after it.
//
// A storage that cannot be read (none, or one that fails) leaves the game
// with the samples, kept in memory only, and says so; so does a storage
// that gives no answer for a while, once the player chooses to go on
// without it. A save the storage refuses is said on the page.
import { session } from './module.js';
import { $, notice } from './ui.js';

// How long the storage may take to answer before the page says so.
const ANSWER_MS = 5000;

const NOT_KEPT = 'ほぞんした ファイルを よめませんでした。いまは はじめの ファイルで あそびます (ファイルは のこりません)。';

let keeping = true;
let saving = null;
let saveAgain = false;
const folderListeners = [];

class StorageSilent extends Error {}

// Called after files came in from another page (the own list shows them).
export function onFolderChanged(listener) {
  folderListeners.push(listener);
}

// Whether the play folder is kept in the browser's storage.
export function keepsFiles() {
  return keeping;
}

function stopKeeping(text, err) {
  if (keeping) {
    keeping = false;
    session.api.stopKeeping();
  }
  notice(text, err);
}

// The storage's answer (a promise of a failure or null), or, once the
// storage has been silent for ANSWER_MS and the player chose to play
// without saving, a StorageSilent failure.
function answered(work) {
  return new Promise((resolve) => {
    let settled = false;
    const offer = $('play-unsaved');
    const settle = (failure) => {
      if (settled) return;
      settled = true;
      window.clearTimeout(timer);
      offer.hidden = true;
      offer.onclick = null;
      resolve(failure);
    };
    const timer = window.setTimeout(() => {
      notice('ブラウザの ほぞんばしょが こたえません。まつか、ほぞんしないで あそぶことが できます。');
      offer.onclick = () => settle(new StorageSilent('the storage gave no answer'));
      offer.hidden = false;
    }, ANSWER_MS);
    work.then(() => settle(null), (err) => settle(err || new Error('the storage refused')));
  });
}

export async function openPlayFolder() {
  const failure = await answered(session.api.openPlayFolder().then((failed) => { if (failed) throw failed; }));
  if (failure) {
    stopKeeping(failure instanceof StorageSilent ? 'ほぞんしないで あそびます。ファイルは のこりません。' : NOT_KEPT, failure);
    return;
  }
  session.api.onPlayFolderChange(askBeforeLeaving);
  askBeforeLeaving();
  // Shown again: what other pages stored comes in; hidden or left: what
  // changed is written at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') saveFiles(); else saveBeforeLeaving();
  });
  window.addEventListener('focus', () => { if (document.visibilityState === 'visible') saveFiles(); });
  window.addEventListener('pagehide', saveBeforeLeaving);
}

async function syncOnce() {
  let pulled = 0;
  const failure = await answered(session.api.savePlayFolder().then((answer) => { pulled = answer.pulled; }));
  if (failure instanceof StorageSilent) {
    stopKeeping('ほぞんしないで あそびます。これからの ファイルは のこりません。', failure);
  } else if (failure) {
    notice(failure.name === 'QuotaExceededError'
      ? 'ブラウザの ほぞんばしょが いっぱいで、ファイルを ほぞん できませんでした。'
      : 'ファイルを ほぞん できませんでした (ブラウザの ほぞんばしょ)。', failure);
  } else if (pulled) {
    for (const listener of folderListeners) listener();
  }
  return failure;
}

// Saves the play folder; resolves with null once the storage has kept it,
// or with what failed (the page has said it). Without the storage
// (keepsFiles() false) nothing is kept, and it resolves with a failure.
export function saveFiles() {
  if (!session.api) return Promise.resolve(null);
  if (!keeping) return Promise.resolve(new Error('the play folder is not kept'));
  if (saving) { saveAgain = true; return saving; }
  saving = (async () => {
    let failure = null;
    do {
      saveAgain = false;
      failure = await syncOnce();
    } while (saveAgain && keeping);
    saving = null;
    askBeforeLeaving();
    return failure;
  })();
  return saving;
}

// Saves what changed at once as the page is hidden or left (the browser
// may freeze it right after: see the module's play-storage.js). A page left
// writes once (beforeunload, pagehide and visibilitychange follow each
// other): the module walks the folder only when it changed since.
export function saveBeforeLeaving() {
  if (!session.api) return;
  if (keeping) session.api.savePlayFolderNow();
  askBeforeLeaving();
}

// Left in the same tab, a page writes before the next page comes (WebKit
// freezes it at pagehide): asked at beforeunload, listened for only while
// there is something to write, as the browser must ask the page before it
// goes on.
function askBeforeLeaving() {
  if (keeping && session.api.playFolderChanged()) window.addEventListener('beforeunload', saveBeforeLeaving);
  else window.removeEventListener('beforeunload', saveBeforeLeaving);
}

// The save that runs now, or a settled promise.
export function saved() {
  return saving || Promise.resolve(null);
}
