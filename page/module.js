// The module (kesimo.js, Emscripten's createKesimo): started once, its
// operations (programs/browser/api.js) handed to the page's other modules. The
// page asks the module for names, limits, paths and layouts; it never
// touches the module's files itself.
import { moduleFileOptions } from './module-files.js';

const session = {
  api: null,        // the module's operations, once it runs
  raw: null,        // the Emscripten module itself (for the test hooks only)
  running: false,   // a program runs: keys and pointer go to it
  args: '',         // the command tail the game was started with
  exitCode: null,
};

// Starts the module; host receives its notices (screenDirty, printPage,
// syncFiles, programEnded).
export async function startModule(host) {
  // kesimo.js is a classic script: its only name is its factory.
  const create = globalThis.createKesimo;
  if (typeof create !== 'function') throw new Error('kesimo.js did not load');
  const files = await moduleFileOptions();
  const raw = await Promise.race([create(Object.assign({ kesimoHost: host }, files)), files.startFailed].filter(Boolean));
  session.raw = raw;
  session.api = raw.kesimo;
  return session.api;
}

export { session };
