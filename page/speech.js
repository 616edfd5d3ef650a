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

// The upright lines of the frames and boxes: a row's texts on either side of
// one are texts of their own (a box beside the list, a menu drawn over it).
const UPRIGHT_CHARS = new Set([...'|｜│┃']);
const LIT = '\u0001';

// The screen's texts in screen order, each { key, text, cut }: cut when it
// runs right up to an upright line (a box drawn over the rest of it); a
// highlighted text is one of its own (key), said when the highlight moves
// onto it.
function screenTexts() {
  const cells = session.api.screenCells();
  const texts = [];
  for (let r = 0; r < ROWS; r++) {
    const parts = [];
    let part = '';
    const highlights = [];
    let run = '';
    const endPart = (cut) => {
      const text = cleanText(part);
      if (text && !ONLY_ARROWS.test(text)) parts.push({ key: text, text, cut: cut && !/[\s\u3000]$/u.test(part) });
      part = '';
    };
    for (let c = 0; c < COLUMNS; c++) {
      const i = (r * COLUMNS + c) * 4;
      if (cells[i + 1] === 0) continue;  // the second column of a wide character
      let ch = cells[i] === 0 ? ' ' : String.fromCodePoint(cells[i]);
      if (TILE_CHARS.has(ch) && TILE_COLOURS.has(cells[i + 2] & 15)) ch = ' ';
      if (UPRIGHT_CHARS.has(ch)) endPart(true); else part += ch;
      if ((cells[i + 3] & 15) !== 0) {
        run += ch;
      } else if (run) {
        highlights.push(run);
        run = '';
      }
    }
    endPart(false);
    if (run) highlights.push(run);
    // Arrows alone are the lanes' and choices' signs, said with their row.
    texts.push(...parts);
    for (const h of highlights) {
      const lit = cleanText(h);
      if (lit && !ONLY_ARROWS.test(lit)) texts.push({ key: LIT + lit, text: lit, cut: false });
    }
  }
  return texts;
}

function countTexts(texts) {
  const counts = new Map();
  for (const text of texts) counts.set(text, (counts.get(text) || 0) + 1);
  return counts;
}

// What was said stands on the screen as `known` (each text as many times as
// the screen showed it then; a text cut off by a box over it stands for the
// whole text it is the start of). A text is new when a screen since then
// showed it more often than `known` has it: a text that only moved, as the
// course scrolls, or that went and came back as the screen was drawn anew,
// is not said again, and a batch says each text once.
let known = new Map();
let seen = new Map();  // each text since the last batch, as often as one screen showed it
let liveShown = 0;
let liveTimer = 0;
let lastSaid = [];

// The whole known text that `piece` (cut off by a box) is the start of.
function wholeOf(piece, within) {
  for (const text of within.keys()) if (text.length > piece.length && text.startsWith(piece)) return text;
  return null;
}

function noteNewTexts() {
  const now = screenTexts();
  for (const [key, count] of countTexts(now.filter((t) => !(t.cut && wholeOf(t.key, known))).map((t) => t.key))) {
    if (count > (seen.get(key) || 0)) seen.set(key, count);
  }
}

function anyNew() {
  for (const [text, count] of seen) if (count > (known.get(text) || 0)) return true;
  return false;
}

// The new texts in the order the screen shows them now (a text shown once
// more: where its new one stands), then those that came and went.
function newTexts() {
  const texts = new Set();
  const met = new Map();
  for (const { key, text } of screenTexts()) {
    met.set(key, (met.get(key) || 0) + 1);
    if (met.get(key) > (known.get(key) || 0) && seen.has(key)) texts.add(text);
  }
  for (const [key, count] of seen) if (count > (known.get(key) || 0)) texts.add(key.startsWith(LIT) ? key.slice(LIT.length) : key);
  return [...texts];
}

function rememberScreen() {
  known = countTexts(screenTexts().map((t) => (t.cut && wholeOf(t.key, known)) || t.key));
  seen = new Map();
}

export function updateLiveRegion() {
  if (!session.api) return;
  noteNewTexts();
  flushLiveRegion();
}

// Says the new texts, at most once a second, as one addition to the live
// region (which keeps the last few) and to speech.
function flushLiveRegion() {
  if (liveTimer || !anyNew()) return;
  const wait = liveShown + LIVE_INTERVAL_MS - performance.now();
  if (wait > 0) { liveTimer = window.setTimeout(() => { liveTimer = 0; flushLiveRegion(); }, wait); return; }
  liveShown = performance.now();
  const texts = newTexts();
  rememberScreen();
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
