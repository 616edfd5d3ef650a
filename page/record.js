// The player's record beside the game: what the module tells of each judged
// question and each game's end is kept (record-store.js), shown in the
// panel's "きろく" (per collection: games, goals, right answers out of
// questions asked, the last day), cleared after asking, and made into the
// collection of the questions got wrong, played at once. After a game, and
// from きろく, the result card (card.js).
import { cardOfGame, childName, dateText, keepChildName, paper, printCards, showCard } from './card.js';
import { session } from './module.js';
import { saveFiles } from './play-folder.js';
import * as store from './record-store.js';
import { $, addNotice } from './ui.js';

// The game in progress as the page counted it: its questions asked and
// answered right since the last end (or since the page started).
let game = { asked: 0, right: 0 };
// The last game's card, for the button after a game.
let lastGame = null;
// Changes are made one after the other, in the order the module told them.
let pending = Promise.resolve();
let failureSaid = false;

function storageFailed(err) {
  $('record-status').textContent = 'きろくを ほぞん できません (ブラウザの ほぞんばしょ)。';
  if (!failureSaid) addNotice('きろくを ほぞん できません (ブラウザの ほぞんばしょ)。ゲームは つづけられます。', err);
  failureSaid = true;
}

function queue(change) {
  pending = pending.then(change).then(() => showRecord(), storageFailed);
  return pending;
}

export function questionJudged(judged) {
  game.asked += 1;
  if (judged.right) game.right += 1;
  queue(() => store.recordQuestion(judged));
}

export function gameEnded(end) {
  const played = { asked: game.asked, right: game.right, goal: end.goal };
  game = { asked: 0, right: 0 };
  lastGame = { title: end.collection.title, game: played, date: store.today() };
  const after = $('record-after');
  after.hidden = false;
  $('record-after-text').textContent = (end.goal ? 'ゴール！ ' : 'ゆきどまり。 ') + 'せいかい ' + played.right + ' / ' + played.asked + ' もん。';
  queue(() => store.recordGameEnd(end, played));
}

// The program ended: a game left unfinished is not counted.
export function forgetUnfinishedGame() {
  game = { asked: 0, right: 0 };
}

function cell(row, text, className) {
  const td = document.createElement('td');
  if (className) td.className = className;
  if (text instanceof Node) td.appendChild(text); else td.textContent = text;
  row.appendChild(td);
  return td;
}

function count(value, unit) {
  const span = document.createElement('span');
  const big = document.createElement('span');
  big.className = 'big';
  big.textContent = String(value);
  span.appendChild(big);
  if (unit) span.append(' ' + unit);
  return span;
}

function button(text, action) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.addEventListener('click', action);
  return b;
}

let shownRecord = null;

export async function showRecord() {
  let record;
  try {
    record = await store.readRecord();
  } catch (err) {
    storageFailed(err);
    return;
  }
  shownRecord = record;
  const body = $('record-rows');
  body.textContent = '';
  for (const c of record.collections) {
    const row = document.createElement('tr');
    const head = document.createElement('th');
    head.scope = 'row';
    head.textContent = c.title || '(だいめい なし)';
    row.appendChild(head);
    cell(row, count(c.games, 'かい'));
    cell(row, count(c.goals, 'かい'));
    const answers = document.createElement('span');
    answers.append(count(c.right, ''), ' / ' + c.asked + ' もん');
    cell(row, answers);
    cell(row, c.lastDate ? dateText(store.dateOf(c.lastDate)) : '');
    const actions = cell(row, '');
    const wrong = store.questionsGotWrong(record, c.key);
    const again = button('まちがえた もんだいで あそぶ (' + wrong.length + ')', () => playGotWrong(c.key));
    again.disabled = wrong.length === 0;
    actions.appendChild(again);
    if (c.last) {
      actions.appendChild(button('カード', () => showCard(cardOfGame(c.title, c.last, c.last.date))));
    }
    body.appendChild(row);
  }
  $('record-empty').hidden = record.collections.length > 0;
  $('record-table').hidden = record.collections.length === 0;
  const all = store.questionsGotWrong(record, null);
  $('record-all-wrong').textContent = 'ぜんぶの まちがえた もんだいで あそぶ (' + all.length + ')';
  $('record-all-wrong').disabled = all.length === 0;
  $('record-print').disabled = !record.collections.some((c) => c.last);
  $('record-clear').disabled = record.collections.length === 0;
}


// Stores the questions got wrong as the own collection that says so, takes
// it as the one in use and starts the game again with it.
async function playGotWrong(key) {
  const status = $('record-status');
  const record = shownRecord || await store.readRecord();
  const questions = store.questionsGotWrong(record, key);
  if (questions.length === 0) {
    status.textContent = 'まちがえた もんだいは ありません。';
    return;
  }
  const stored = session.api.storeQuestionsGotWrong(questions);
  const taken = stored.ok ? session.api.takeOwnCollection(stored.name) : stored;
  if (!taken.ok) {
    status.textContent = 'まちがえた もんだいの もんだいしゅうを つくれませんでした。' +
      (taken.findings || []).map((f) => f.text).join(' ');
    return;
  }
  await saveFiles();
  status.textContent = 'まちがえた もんだい (' + questions.length + ' もん) で はじめます…';
  window.location.reload();
}

async function clearRecord() {
  if (!window.confirm('きろくを ぜんぶ けします。もとに もどせません。よいですか？')) return;
  try {
    await store.clearRecord();
    $('record-status').textContent = 'きろくを けしました。';
  } catch (err) {
    storageFailed(err);
  }
  showRecord();
}

function printAllCards() {
  const cards = (shownRecord ? shownRecord.collections : []).filter((c) => c.last)
    .map((c) => cardOfGame(c.title, c.last, c.last.date));
  if (!printCards(cards, paper())) $('record-status').textContent = 'いんさつ する カードが ありません。';
}

export function setUpRecord() {
  $('record-all-wrong').addEventListener('click', () => playGotWrong(null));
  $('record-clear').addEventListener('click', clearRecord);
  $('record-print').addEventListener('click', printAllCards);
  $('record-after-card').addEventListener('click', () => {
    if (lastGame) showCard(cardOfGame(lastGame.title, lastGame.game, lastGame.date));
  });
  $('record-name').value = childName();
  $('record-name-keep').addEventListener('click', () => {
    const problem = keepChildName($('record-name').value);
    $('record-status').textContent = problem || 'なまえを おぼえました。';
  });
  // Another tab may have played meanwhile.
  $('record-open').addEventListener('click', () => {
    if (!$('record').open) $('record').showModal();
    showRecord();
  });
  $('record-close').addEventListener('click', () => $('record').close());
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') showRecord(); });
  showRecord();
}
