// The result card: the child's name (typed once, kept in this browser
// only), the collection's title, the right answers out of the questions
// asked, goal or dead end, and the date; shown with its code (the module
// writes it, with a check of its content, and reads it back for the
// teacher's tally) and the code's QR code, and printed several cards to a
// B5 or A4 sheet.
import { session } from './module.js';
import { drawQrCode } from './qr.js';
import { dateOf } from './record-store.js';
import { readSetting, writeSetting } from './storage.js';
import { $ } from './ui.js';

const NAME_SETTING = 'cardName';
const PAPER_SETTING = 'cardPaper';

export function childName() {
  return readSetting(NAME_SETTING) || '';
}

// Keeps the name when the module can write it on a card (asked with the
// card of an empty game); otherwise the problem to say.
export function keepChildName(name) {
  const trimmed = name.trim();
  const check = session.api.cardCode(trimmed, '', 0, 0, false, { year: 2000, month: 1, day: 1 });
  if (!check.ok) return check.problem;
  if (!writeSetting(NAME_SETTING, trimmed)) return 'この ブラウザでは なまえを ほぞん できません。';
  return '';
}

export function dateText(date) {
  return date.year + 'ねん ' + date.month + 'がつ ' + date.day + 'にち';
}

// A card of a game: {title, right, asked, goal, date} and the name; with its
// code, or the problem why there is none.
export function cardOfGame(title, game, date) {
  const card = { name: childName(), title, right: game.right, asked: game.asked, goal: game.goal, date };
  const made = session.api.cardCode(card.name, card.title, card.right, card.asked, card.goal, card.date);
  card.code = made.ok ? made.code : '';
  card.problem = made.ok ? '' : made.problem;
  return card;
}

// A card read back from its code (module answer), or null.
export function cardOfCode(text) {
  const read = session.api.readCardCode(text);
  if (!read.ok) return null;
  return { name: read.name, title: read.title, right: read.right, asked: read.asked, goal: read.goal,
    date: dateOf(read.date), code: read.code };
}

function line(parent, className, label, value) {
  const row = document.createElement('p');
  row.className = className;
  if (label) {
    const l = document.createElement('span');
    l.className = 'card-label';
    l.textContent = label;
    row.append(l, ' ');
  }
  const v = document.createElement('span');
  v.className = 'card-value';
  v.textContent = value;
  row.appendChild(v);
  parent.appendChild(row);
  return row;
}

// The card's face (without its QR code).
function cardFace(card) {
  const face = document.createElement('div');
  face.className = 'card-face';
  line(face, 'card-name', 'なまえ', card.name || '(なまえ なし)');
  line(face, 'card-title', 'もんだい', card.title || '(だいめい なし)');
  const score = line(face, 'card-score', 'せいかい', '');
  const right = document.createElement('span');
  right.className = 'big';
  right.textContent = String(card.right);
  score.lastChild.append(right, ' / ' + card.asked + ' もん');
  line(face, 'card-end', '', card.goal ? 'ゴール！' : 'ゆきどまり');
  line(face, 'card-date', '', dateText(card.date));
  line(face, 'card-code', 'コード', card.code);
  return face;
}

export function showCard(card) {
  const dialog = $('card');
  const view = $('card-view');
  view.textContent = '';
  $('card-status').textContent = '';
  $('card-name').value = childName();
  if (!card.code) {
    view.textContent = card.problem;
    $('card-qr').hidden = true;
  } else {
    view.appendChild(cardFace(card));
    try {
      drawQrCode($('card-qr'), card.code, 200);
      $('card-qr').hidden = false;
    } catch (err) {
      $('card-qr').hidden = true;
      $('card-status').textContent = 'QR コードに できませんでした。コードを つかって ください。';
    }
  }
  dialog.dataset.card = JSON.stringify({ title: card.title, right: card.right, asked: card.asked, goal: card.goal, date: card.date });
  if (!dialog.open) dialog.showModal();
}

// Prints cards, several to a sheet of paper ('B5' or 'A4').
export function printCards(cards, paper) {
  const sheet = $('card-sheet');
  sheet.textContent = '';
  for (const card of cards.filter((c) => c.code)) {
    const element = document.createElement('div');
    element.className = 'card';
    element.appendChild(cardFace(card));
    const canvas = document.createElement('canvas');
    try {
      drawQrCode(canvas, card.code, 160);
      const image = document.createElement('img');
      image.className = 'card-qr';
      image.alt = '';
      image.src = canvas.toDataURL('image/png');
      element.appendChild(image);
    } catch (err) {
      console.warn('KESIMO: no QR code for a card', err);
    }
    sheet.appendChild(element);
  }
  if (!sheet.firstChild) return false;
  // The sheet's paper is a named page of record.css (no inline style: the
  // page's Content-Security-Policy allows none).
  document.body.classList.add('printing-cards');
  document.body.classList.toggle('cards-on-a4', paper === 'A4');
  window.addEventListener('afterprint', () => document.body.classList.remove('printing-cards', 'cards-on-a4'), { once: true });
  window.setTimeout(() => window.print(), 0);
  return true;
}

export function paper() {
  return readSetting(PAPER_SETTING) === 'A4' ? 'A4' : 'B5';
}

export function setUpCard() {
  const dialog = $('card');
  $('card-paper').value = paper();
  $('card-paper').addEventListener('change', () => writeSetting(PAPER_SETTING, $('card-paper').value));
  $('card-close').addEventListener('click', () => dialog.close());
  $('card-name-keep').addEventListener('click', () => {
    const problem = keepChildName($('card-name').value);
    if (problem) { $('card-status').textContent = problem; return; }
    const shown = JSON.parse(dialog.dataset.card || 'null');
    if (shown) showCard(cardOfGame(shown.title, shown, shown.date));
    $('card-status').textContent = 'なまえを おぼえました。';
  });
  $('card-print').addEventListener('click', () => {
    const shown = JSON.parse(dialog.dataset.card || 'null');
    if (!shown || !printCards([cardOfGame(shown.title, shown, shown.date)], $('card-paper').value)) {
      $('card-status').textContent = 'いんさつ する カードが ありません。';
    }
  });
}
