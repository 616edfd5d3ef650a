// The game's options: the way of playing (keyboard, mouse, touch) and the
// /O and /F options chosen in the panel and remembered, or the words of
// ?args= in the address. No timing calibration: the module knows how many
// of its ticks fill a second (a /L given in ?args= is the game's as ever).
import { saveFiles } from './play-folder.js';
import { readSetting, removeSetting, writeSetting } from './storage.js';
import { $ } from './ui.js';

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

// The command tail: ?args=... as given, otherwise the remembered choice.
export function commandTail() {
  // A calibration earlier builds measured and kept is of no more use.
  removeSetting('calibration');
  const given = new URLSearchParams(window.location.search).get('args');
  return given !== null ? given.trim() : choiceArgs(rememberedChoice());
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
