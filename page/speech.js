// What is said: the screen's new texts in the live region (for screen
// readers), at most once a second after a change, and the same texts in the
// browser's Japanese voice when speech ("よみあげ") is on.
import { session } from './module.js';
import { COLUMNS, ROWS } from './screen.js';
import { readSetting, writeSetting } from './storage.js';
import { $ } from './ui.js';

const LIVE_INTERVAL_MS = 1000;

// The screen's texts as a player needs them, in screen order: each row's
// words without the wood's trees and the frames' lines at their ends, then
// the highlighted texts (the chooser's name under the cursor, the pad's
// button) where they differ from their row. All of it is the programs' own
// text as it stands on the screen.
const FRAME_CHARS = new Set([...'森木■｜|―─━┃│┌┐└┘├┤┬┴┼・◆◇%:=~_＝']);
// The wood: its tiles, drawn in green (yellow where the walk went), are
// blanks between the texts.
const TILE_CHARS = new Set([...'森木■─│┌┐└┘┼']);
const TILE_COLOURS = new Set([2, 3]);
const ONLY_ARROWS = /^[←↑→↓ ]+$/u;
const LIVE_BATCHES = 20;

function cleanText(text) {
  const words = [];
  for (const word of text.split(/[\s\u3000]+/u)) {
    const chars = [...word];
    let a = 0;
    let b = chars.length;
    while (a < b && FRAME_CHARS.has(chars[a])) a++;
    while (b > a && FRAME_CHARS.has(chars[b - 1])) b--;
    if (b > a) words.push(chars.slice(a, b).join(''));
  }
  return words.join(' ');
}

function screenTexts() {
  const cells = session.api.screenCells();
  const texts = [];
  for (let r = 0; r < ROWS; r++) {
    let row = '';
    const highlights = [];
    let run = '';
    for (let c = 0; c < COLUMNS; c++) {
      const i = (r * COLUMNS + c) * 4;
      if (cells[i + 1] === 0) continue;  // the second column of a wide character
      let ch = cells[i] === 0 ? ' ' : String.fromCodePoint(cells[i]);
      if (TILE_CHARS.has(ch) && TILE_COLOURS.has(cells[i + 2] & 15)) ch = ' ';
      row += ch;
      if ((cells[i + 3] & 15) !== 0) {
        run += ch;
      } else if (run) {
        highlights.push(run);
        run = '';
      }
    }
    if (run) highlights.push(run);
    // Arrows alone are the lanes' and choices' signs, said with their row.
    const text = cleanText(row);
    if (text && !ONLY_ARROWS.test(text)) texts.push(text);
    for (const h of highlights) {
      const lit = cleanText(h);
      if (lit && lit !== text && !ONLY_ARROWS.test(lit)) texts.push(lit);
    }
  }
  return texts;
}

// A text is new when the screen before did not show it (as many times): a
// text that only moved, as the course scrolls, is not said again.
let shownTexts = new Map();
let pendingTexts = [];
let liveShown = 0;
let liveTimer = 0;
let lastSaid = [];

function noteNewTexts() {
  const before = shownTexts;
  const now = new Map();
  for (const text of screenTexts()) {
    now.set(text, (now.get(text) || 0) + 1);
    const left = before.get(text) || 0;
    if (left > 0) before.set(text, left - 1); else pendingTexts.push(text);
  }
  shownTexts = now;
}

export function updateLiveRegion() {
  if (!session.api) return;
  noteNewTexts();
  flushLiveRegion();
}

// Says the new texts, at most once a second, as one addition to the live
// region (which keeps the last few) and to speech.
function flushLiveRegion() {
  if (liveTimer || pendingTexts.length === 0) return;
  const wait = liveShown + LIVE_INTERVAL_MS - performance.now();
  if (wait > 0) { liveTimer = window.setTimeout(() => { liveTimer = 0; flushLiveRegion(); }, wait); return; }
  liveShown = performance.now();
  const texts = pendingTexts;
  pendingTexts = [];
  const live = $('live');
  const batch = document.createElement('div');
  for (const text of texts) {
    const line = document.createElement('p');
    line.textContent = text;
    batch.appendChild(line);
  }
  live.appendChild(batch);
  while (live.childElementCount > LIVE_BATCHES) live.firstElementChild.remove();
  lastSaid = texts;
  speak(texts);
}

// Speech ("よみあげ"): the same texts in the browser's Japanese voice, for
// children who cannot read yet. Off unless switched on (remembered).
const speech = { on: false, voice: null };

function japaneseVoice() {
  return window.speechSynthesis.getVoices().find((v) => /^ja([-_]|$)/i.test(v.lang)) || null;
}

function speak(texts) {
  if (!speech.on || !speech.voice || texts.length === 0) return;
  for (const text of texts) {
    const utterance = new window.SpeechSynthesisUtterance(text);
    utterance.lang = 'ja-JP';
    utterance.voice = speech.voice;
    window.speechSynthesis.speak(utterance);
  }
}

function speakAgain() {
  if (!speech.on || !speech.voice) return;
  window.speechSynthesis.cancel();
  speak(lastSaid);
}

export function setUpSpeech() {
  const box = $('speech');
  const note = $('speech-note');
  const again = document.querySelectorAll('.speak-again');
  for (const button of again) button.addEventListener('click', speakAgain);
  const show = () => {
    speech.on = box.checked && !box.disabled;
    for (const button of again) button.hidden = !speech.on;
  };
  if (!('speechSynthesis' in window) || !window.SpeechSynthesisUtterance) {
    box.disabled = true;
    note.textContent = 'この ブラウザには よみあげが ありません。';
    show();
    return;
  }
  box.checked = readSetting('speech') === '1';
  const findVoice = () => {
    speech.voice = japaneseVoice();
    box.disabled = !speech.voice;
    note.textContent = speech.voice ? '' : 'この ブラウザには にほんごの こえが ありません。';
    show();
  };
  findVoice();
  // Browsers load their voices after the page.
  if (typeof window.speechSynthesis.addEventListener === 'function') window.speechSynthesis.addEventListener('voiceschanged', findVoice);
  box.addEventListener('change', () => {
    if (!writeSetting('speech', box.checked ? '1' : '0')) note.textContent = 'この ブラウザは せっていを おぼえられません (つぎは また えらんで ください)。';
    show();
    if (speech.on) speak(lastSaid);
  });
}
