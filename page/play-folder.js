// The play folder in the browser's storage: read once at the start (a
// first visit gets the samples), saved after the programs or the page
// changed files. Saves made while one runs make one more after it. A
// storage that fails is said on the page; the game goes on in memory.
import { session } from './module.js';
import { notice } from './ui.js';

let saving = null;
let saveAgain = false;

export async function openPlayFolder() {
  const failure = await session.api.openPlayFolder();
  if (failure) notice('ほぞんした ファイルを よめませんでした。いまは はじめの ファイルで あそびます。', failure);
}

export function saveFiles() {
  if (!session.api) return Promise.resolve();
  if (saving) { saveAgain = true; return saving; }
  saving = (async () => {
    do {
      saveAgain = false;
      try {
        await session.api.savePlayFolder();
      } catch (err) {
        notice('ファイルを ほぞん できませんでした (ブラウザの ほぞんばしょ)。', err);
      }
    } while (saveAgain);
    saving = null;
  })();
  return saving;
}

// The save that runs now, or a settled promise.
export function saved() {
  return saving || Promise.resolve();
}
