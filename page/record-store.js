// The player's record in the browser's storage (IndexedDB, database
// "kesimo-record"): per collection the games played, the goals, the answers
// and the last game; per question how often it was answered right and
// wrong; and the teacher's tally of result codes. Nothing of it leaves the
// device.
//
// Every change is one read-modify-write inside one read-write transaction:
// IndexedDB runs overlapping read-write transactions one after the other,
// also between tabs, so two tabs that play at once never lose each other's
// records. Every call rejects when the storage cannot be opened or written
// (a private window, a full disk); the caller says so.
const NAME = 'kesimo-record';
const VERSION = 1;
const COLLECTIONS = 'collections';
const QUESTIONS = 'questions';
const TALLY = 'tally';

let opening = null;

function requested(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function openDatabase() {
  if (opening) return opening;
  opening = new Promise((resolve, reject) => {
    const request = window.indexedDB.open(NAME, VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(COLLECTIONS)) db.createObjectStore(COLLECTIONS, { keyPath: 'key' });
      if (!db.objectStoreNames.contains(QUESTIONS)) db.createObjectStore(QUESTIONS, { keyPath: 'key' });
      if (!db.objectStoreNames.contains(TALLY)) db.createObjectStore(TALLY, { keyPath: 'code' });
    };
    request.onsuccess = () => {
      const db = request.result;
      // A newer page in another tab wants the database: this one lets go
      // and opens it again at its next change.
      db.onversionchange = () => { db.close(); opening = null; };
      db.onclose = () => { opening = null; };
      resolve(db);
    };
    request.onerror = () => reject(request.error || new Error('IndexedDB cannot be opened'));
  });
  opening.catch(() => { opening = null; });
  return opening;
}

// Runs change(stores) in one transaction over the stores named; resolves
// with its result once the transaction has committed.
async function inTransaction(names, mode, change) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    let tx;
    try {
      tx = db.transaction(names, mode);
    } catch (err) {
      opening = null;
      reject(err);
      return;
    }
    const stores = {};
    for (const name of names) stores[name] = tx.objectStore(name);
    let result;
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error || new Error('IndexedDB transaction failed'));
    tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
    change(stores).then((value) => { result = value; }, (err) => {
      try { tx.abort(); } catch (abortError) { console.warn('KESIMO: the record\'s transaction had ended', abortError); }
      reject(err);
    });
  });
}

const get = (store, key) => requested(store.get(key));
const put = (store, value) => requested(store.put(value));

export function today() {
  const d = new Date();
  return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate() };
}

export function dateKey(date) {
  return date.year + '-' + String(date.month).padStart(2, '0') + '-' + String(date.day).padStart(2, '0');
}

export function dateOf(key) {
  const [year, month, day] = key.split('-').map(Number);
  return { year, month, day };
}

// The collection's key: its title and author, as the game shows them.
export const collectionKey = (collection) => JSON.stringify([collection.title, collection.author]);
// A question's key: its step, its four texts and its answer. The same
// question in the collection of the questions got wrong is the same question.
export const questionKey = (q) => JSON.stringify([q.step, ...q.texts, q.answer]);

function newCollection(collection) {
  return { key: collectionKey(collection), title: collection.title, author: collection.author, games: 0, goals: 0,
    asked: 0, right: 0, lastDate: '', last: null, questions: [] };
}

// A judged question (as the module tells it).
export function recordQuestion(judged) {
  return inTransaction([COLLECTIONS, QUESTIONS], 'readwrite', async (s) => {
    const date = dateKey(today());
    const key = questionKey(judged);
    const c = (await get(s[COLLECTIONS], collectionKey(judged.collection))) || newCollection(judged.collection);
    c.asked += 1;
    if (judged.right) c.right += 1;
    c.lastDate = date;
    if (!c.questions.includes(key)) c.questions.push(key);
    await put(s[COLLECTIONS], c);
    const q = (await get(s[QUESTIONS], key)) || { key, step: judged.step, texts: judged.texts, answer: judged.answer, right: 0, wrong: 0 };
    if (judged.right) q.right += 1; else q.wrong += 1;
    await put(s[QUESTIONS], q);
  });
}

// A game's end (as the module tells it) with what the page counted of it:
// game = {asked, right}.
export function recordGameEnd(end, game) {
  return inTransaction([COLLECTIONS], 'readwrite', async (s) => {
    const date = today();
    const c = (await get(s[COLLECTIONS], collectionKey(end.collection))) || newCollection(end.collection);
    c.games += 1;
    if (end.goal) c.goals += 1;
    c.lastDate = dateKey(date);
    c.last = { asked: game.asked, right: game.right, goal: end.goal, points: end.points, date };
    await put(s[COLLECTIONS], c);
    return c;
  });
}

// The whole record: {collections (by their last date, newest first), questions: Map by key}.
export function readRecord() {
  return inTransaction([COLLECTIONS, QUESTIONS], 'readonly', async (s) => {
    const collections = await requested(s[COLLECTIONS].getAll());
    const questions = await requested(s[QUESTIONS].getAll());
    collections.sort((a, b) => (a.lastDate < b.lastDate ? 1 : a.lastDate > b.lastDate ? -1 : a.title.localeCompare(b.title)));
    return { collections, questions: new Map(questions.map((q) => [q.key, q])) };
  });
}

export function clearRecord() {
  return inTransaction([COLLECTIONS, QUESTIONS], 'readwrite', async (s) => {
    await requested(s[COLLECTIONS].clear());
    await requested(s[QUESTIONS].clear());
  });
}

// The questions answered wrong more often than right, of one collection
// (its key) or of all (null): at most one per step, the one got wrong most.
export function questionsGotWrong(record, key) {
  const keys = key === null
    ? [...record.questions.keys()]
    : ((record.collections.find((c) => c.key === key) || { questions: [] }).questions);
  const byStep = new Map();
  for (const k of keys) {
    const q = record.questions.get(k);
    if (!q || q.wrong <= q.right) continue;
    const held = byStep.get(q.step);
    if (!held || q.wrong - q.right > held.wrong - held.right) byStep.set(q.step, q);
  }
  return [...byStep.values()].sort((a, b) => a.step - b.step);
}

// ---- the teacher's tally: cards as the module read them from their codes

// Adds a card; resolves with false when its code was there already.
export function addToTally(card) {
  return inTransaction([TALLY], 'readwrite', async (s) => {
    if (await get(s[TALLY], card.code)) return false;
    await put(s[TALLY], Object.assign({ added: Date.now() }, card));
    return true;
  });
}

export function readTally() {
  return inTransaction([TALLY], 'readonly', async (s) => {
    const cards = await requested(s[TALLY].getAll());
    return cards.sort((a, b) => a.added - b.added);
  });
}

export function clearTally() {
  return inTransaction([TALLY], 'readwrite', (s) => requested(s[TALLY].clear()));
}
