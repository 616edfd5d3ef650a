// The KESIMO page: starts the module (module.js), reads the play folder from
// the browser's storage (play-folder.js), paints the screen (screen.js),
// says its new texts (speech.js), hands keys, pointer and touch to the game
// (input.js), and sets up the panel (options.js, panel.js), the editor
// (editor.js), the own collections' backup (backup.js), links (share.js,
// set-link.js), printing (print.js), and keeps the player's record of what
// the game judged (record.js, card.js, tally.js).
//
// Nothing runs on a timer while the program waits for input: painting is
// one animation frame per screen change, the live region is brought up to
// date at most once a second after a change, and the only other timers are
// a touch's.
import { setUpBackup } from './backup.js';
import { setUpCard } from './card.js';
import { setUpEditor, startEditor } from './editor.js';
import { setUpInput } from './input.js';
import { session, startModule } from './module.js';
import { registerServiceWorker } from './offline.js';
import { commandTail, setUpStartPanel } from './options.js';
import { setUpPanel, showOwnCollections } from './panel.js';
import { onFolderChanged, openPlayFolder, saveFiles } from './play-folder.js';
import { printSheet, setUpWorksheets } from './print.js';
import { forgetUnfinishedGame, gameEnded, questionJudged, setUpRecord } from './record.js';
import { onPainted, queuePaint, setUpScreen, startPainting } from './screen.js';
import { openSetLink, setUpSetLink } from './set-link.js';
import { openLink, setUpShare } from './share.js';
import { setUpSpeech, updateLiveRegion } from './speech.js';
import { setUpTally } from './tally.js';
import { publishTestHooks } from './test-hooks.js';
import { $, notice } from './ui.js';

const host = {
  screenDirty: queuePaint,
  printPage: printSheet,
  syncFiles() { saveFiles(); },
  programEnded(code) {
    session.exitCode = code;
    forgetUnfinishedGame();
  },
  questionJudged,
  gameEnded,
};

let offline = Promise.resolve(false);
let markStarted;
const started = new Promise((resolve) => { markStarted = resolve; });

async function start() {
  publishTestHooks({ started, offline: () => offline });
  setUpSpeech();
  setUpStartPanel();
  setUpInput();
  setUpPanel();
  setUpBackup();
  setUpEditor();
  setUpShare();
  setUpWorksheets();
  setUpSetLink();
  setUpScreen();
  setUpCard();
  setUpTally();
  onPainted(updateLiveRegion);
  await startModule(host);
  await openPlayFolder();
  startPainting();
  $('loading').hidden = true;
  offline = registerServiceWorker();
  showOwnCollections();
  onFolderChanged(showOwnCollections);
  setUpRecord();
  session.args = commandTail();
  session.running = true;
  startEditor();
  // The keyboard's focus starts on the screen: Tab is the game's key, and
  // Shift+Tab leaves for the page's controls.
  if (!document.activeElement || document.activeElement === document.body) $('screen').focus({ preventScroll: true });
  markStarted(session.args);
  openLink().catch((err) => notice('この リンクを ひらけませんでした (' + err.message + ')。', err));
  openSetLink().catch((err) => notice('この リンクを ひらけませんでした (' + err.message + ')。', err));
  const run = session.api.runGame(session.args);
  session.exitCode = await run;
  session.running = false;
  queuePaint();
  await saveFiles();
  $('ended').hidden = false;
}

start().catch((err) => {
  console.error('KESIMO:', err);
  $('loading').hidden = true;
  document.title = 'KESIMO: ' + err;
  notice('ゲームを はじめられませんでした (' + (err && err.message ? err.message : String(err)) + ')。');
});
