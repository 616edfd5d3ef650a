// The game's options: the way of playing (keyboard, mouse, touch) and the
// /O and /F options chosen in the panel and remembered, or the words of
// ?args= in the address; and the timing calibration the game measured, kept
// for the next visit.
import { session } from './module.js';
import { saveFiles } from './play-folder.js';
import { readSetting, writeSetting } from './storage.js';
import { $ } from './ui.js';

let calibrationWanted = false;

const MODE_OPTION = { keyboard: '', mouse: '/T', touch: '/M' };

function defaultMode() {
  return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'keyboard';
}

function rememberedChoice() {
  const mode = MODE_OPTION[readSetting('mode')] !== undefined ? readSetting('mode') : defaultMode();
  return { mode, O: readSetting('O') === '1', F: readSetting('F') === '1' };
}

function choiceArgs(choice) {
  return [MODE_OPTION[choice.mode], choice.O ? '/O' : '', choice.F ? '/F' : ''].filter(Boolean).join(' ');
}

// The command tail: ?args=... as given, otherwise the remembered choice;
// with the remembered calibration unless the words name one.
export function commandTail() {
  const given = new URLSearchParams(window.location.search).get('args');
  let args = given !== null ? given.trim() : choiceArgs(rememberedChoice());
  const hasCalibration = /(^|[\s,])\/l/i.test(args);
  const calibration = Number(readSetting('calibration'));
  if (!hasCalibration && calibration > 0) args = (args + ' /L' + calibration).trim();
  calibrationWanted = !hasCalibration;
  return args;
}

export function setUpStartPanel() {
  const form = $('start');
  const choice = rememberedChoice();
  form.elements.mode.value = choice.mode;
  form.elements.O.checked = choice.O;
  form.elements.F.checked = choice.F;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const kept = [writeSetting('mode', form.elements.mode.value || 'keyboard'), writeSetting('O', form.elements.O.checked ? '1' : '0'),
      writeSetting('F', form.elements.F.checked ? '1' : '0')];
    const url = new URL(window.location.href);
    url.searchParams.delete('args');
    // A browser that keeps no settings gets the choice in the address.
    if (kept.includes(false)) {
      url.searchParams.set('args', choiceArgs({ mode: form.elements.mode.value || 'keyboard', O: form.elements.O.checked, F: form.elements.F.checked }));
    }
    saveFiles().then(() => window.location.replace(url.href));
  });
}

// Keeps the game's timing calibration once it has measured one (when the
// command tail named none).
export function keepCalibration() {
  if (!calibrationWanted || !session.api) return;
  const n = session.api.calibration();
  if (n > 0) {
    calibrationWanted = false;
    writeSetting('calibration', String(n));
  }
}
