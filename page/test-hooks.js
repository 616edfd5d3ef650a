// The page's one object for its tests (the browser tests in tests/page read
// it; nothing of the page does): window.kesimoTest. The page's modules
// share nothing through window; this is only a window onto their state.
import { session } from './module.js';
import { saved } from './play-folder.js';
import { screenRows } from './screen.js';
import { linkOffer } from './share.js';

// started: resolves with the command tail once the game starts; offline:
// resolves with whether the offline copy is ready.
export function publishTestHooks({ started, offline }) {
  window.kesimoTest = Object.freeze({
    // The screen's 25 rows of text, and the cursor's cell.
    screenRows,
    cursor() {
      const c = session.api ? session.api.cursor() : { row: 1, column: 1 };
      return { row: c.row, column: c.column };
    },
    ready: () => started,
    saved,
    offlineReady: () => offline(),
    exitCode: () => session.exitCode,
    // The command tail the game was started with.
    get args() { return session.args; },
    // The module, once created: its operations are module.kesimo, its
    // files module.FS (for the tests to look at what was stored).
    get module() { return session.raw; },
    // What the page makes of an address's hash (without "#"): its kind
    // ('none', 'refused' with the reason, 'offer' with whether it was checked).
    async readLink(hash) {
      const link = await linkOffer(hash);
      return { kind: link.kind, reason: link.reason, checked: link.checked };
    },
  });
}
