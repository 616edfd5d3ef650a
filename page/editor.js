// Writing a collection in the page: the title, the author and 25 rows of a
// question, three choices and the right choice (or none). Every field is
// measured by the module in Shift-JIS bytes, as the conversion writes it,
// against its limit as the user types, and a character without a Shift-JIS
// form is named at once; the preview is the game's own question screen for
// the row, drawn by the module and painted like the main screen.
//
// What is written is kept in the page's storage until it is saved or
// dropped. Saving hands the text to the module, which stores it as it stores
// an upload (the same conversion and check as a file from outside);
// "ためす" makes it the collection in use and starts the game again; the downloads are the .VEX
// as `vexc --convert` writes it and the UTF-8 text.
import { session } from './module.js';
import { decorateOwnCollections, showOwnCollections } from './panel.js';
import { saveFiles } from './play-folder.js';
import { drawScreenPart } from './screen.js';
import { showLink } from './share.js';
import { readSetting, removeSetting, writeSetting } from './storage.js';
import { $, download, listFindings, saying } from './ui.js';

const RECORDS = 25;
const DRAFT_KEY = 'editorDraft';
// Teachers' files larger than this are no list of questions.
const IMPORT_LIMIT = 1 << 20;
const ARROWS = ['↑', '→', '↓'];
const dialog = $('editor');
// The fields' limits in Shift-JIS bytes, as the module reads a collection.
let limits = null;
// The own collection being changed (its file name), or '' for a new one.
let fileName = '';
const fields = [];  // every text field with its kind and row
const fieldsOfRows = [];  // each row's four text fields, in order
const fieldOfInput = new Map();  // each text field by its input
const answers = [];  // the 25 selects of the right choice
let previewRow = 0;
let previewQueued = false;

// ---- the form --------------------------------------------------------

function makeField(container, id, labelText, kind, row) {
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = labelText;
  const input = document.createElement('input');
  input.id = id;
  input.autocomplete = 'off';
  const count = document.createElement('span');
  count.className = 'count';
  count.id = id + '-count';
  const note = document.createElement('span');
  note.className = 'note';
  note.id = id + '-note';
  input.setAttribute('aria-describedby', count.id + ' ' + note.id);
  container.append(label, cellOf(input), cellOf(count), note);
  addField({ input, kind, row, count, note });
}

// A row's field or count in a block of its own in the row's grid: the
// focused field and its count are laid out on their own as a key changes
// them (editor.css), which a grid's own item cannot be.
function cellOf(element) {
  const cell = document.createElement('span');
  cell.className = 'editor-cell';
  cell.appendChild(element);
  return cell;
}

function addField(field) {
  fields.push(field);
  fieldOfInput.set(field.input, field);
  if (field.row < 0) return;
  if (!fieldsOfRows[field.row]) fieldsOfRows[field.row] = [];
  fieldsOfRows[field.row].push(field);
}

// The rows are made when the editor first opens: 25 rows of fields in the
// page from its start cost every load (the browser's form filling looks at
// every field of a page once it is read).
function buildRows() {
  if (fields.length > 0) return;
  const rows = $('editor-rows');
  addField({ input: $('editor-title'), kind: 'title', row: -1, count: $('editor-title-count'), note: $('editor-title-note') });
  addField({ input: $('editor-author'), kind: 'author', row: -1, count: $('editor-author-count'), note: $('editor-author-note') });
  for (let q = 0; q < RECORDS; q++) {
    const set = document.createElement('fieldset');
    set.className = 'editor-row';
    set.dataset.row = String(q);
    const legend = document.createElement('legend');
    legend.textContent = (q + 1) + ' もんめ';
    set.appendChild(legend);
    makeField(set, `editor-q${q + 1}`, 'もんだい', 'question', q);
    for (let k = 0; k < 3; k++) makeField(set, `editor-q${q + 1}-c${k + 1}`, ARROWS[k] + ' こたえ ' + (k + 1), 'choice', q);
    const label = document.createElement('label');
    label.htmlFor = `editor-q${q + 1}-answer`;
    label.textContent = 'せいかい';
    const select = document.createElement('select');
    select.id = `editor-q${q + 1}-answer`;
    for (const [value, text] of [['0', 'もんだいなし'], ['1', ARROWS[0] + ' こたえ 1'], ['2', ARROWS[1] + ' こたえ 2'], ['3', ARROWS[2] + ' こたえ 3']]) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      select.appendChild(option);
    }
    set.append(label, select);
    answers.push(select);
    // Each row is a form of its own: a browser's form filling looks at
    // every field of a changed field's form (all the page's fields outside
    // any form) on each key, which over 25 rows cost more than the editor.
    const form = document.createElement('form');
    form.appendChild(set);
    rows.appendChild(form);
  }
}

function rowFields(q) {
  return fieldsOfRows[q];
}

function draftOf() {
  const rows = [];
  for (let q = 0; q < RECORDS; q++) {
    const texts = rowFields(q).map((f) => f.input.value);
    rows.push({ question: texts[0], choices: texts.slice(1), answer: Number(answers[q].value) });
  }
  return { fileName, title: $('editor-title').value, author: $('editor-author').value, rows };
}

function fill(draft) {
  fileName = draft.fileName || '';
  $('editor-title').value = draft.title || '';
  $('editor-author').value = draft.author || '';
  for (let q = 0; q < RECORDS; q++) {
    const row = (draft.rows && draft.rows[q]) || {};
    const texts = [row.question || ''].concat((row.choices || []).slice(0, 3));
    rowFields(q).forEach((f, k) => { f.input.value = texts[k] || ''; });
    answers[q].value = String([0, 1, 2, 3].includes(row.answer) ? row.answer : 0);
  }
  $('editor-file').textContent = fileName ? 'なおして いる もんだい: ' + fileName : 'あたらしい もんだい';
  $('editor-status').textContent = '';
  $('editor-findings').textContent = '';
  for (const f of fields) measure(f);
}

// ---- the draft in the page's storage ---------------------------------

// The draft kept, or null (none, or not a draft: a damaged one is dropped).
function storedDraft() {
  const text = readSetting(DRAFT_KEY);
  if (!text) return null;
  let draft = null;
  try {
    draft = JSON.parse(text);
  } catch (err) {
    draft = null;
  }
  if (draft && typeof draft === 'object' && Array.isArray(draft.rows)) return draft;
  removeSetting(DRAFT_KEY);
  return null;
}

// Says once when the browser keeps no draft (storage off or full).
let draftWarned = false;

function keepDraft() {
  if (!writeSetting(DRAFT_KEY, JSON.stringify(draftOf())) && !draftWarned) {
    draftWarned = true;
    $('editor-status').textContent = 'この ブラウザには かきかけを のこせません。ほぞん するか ダウンロード して ください。';
  }
  $('editor-draft').hidden = false;
}

// Typing keeps the draft at most once a second (DRAFT_DELAY_MS after the
// first change not kept yet), and at once when the editor closes or the
// page goes away, rather than at every key.
const DRAFT_DELAY_MS = 1000;
let draftTimer = 0;

function keepDraftSoon() {
  if (!draftTimer) draftTimer = window.setTimeout(keepDraftNow, DRAFT_DELAY_MS);
}

function keepDraftNow() {
  if (!draftTimer) return;
  window.clearTimeout(draftTimer);
  draftTimer = 0;
  keepDraft();
}

function dropDraft() {
  window.clearTimeout(draftTimer);
  draftTimer = 0;
  removeSetting(DRAFT_KEY);
  $('editor-draft').hidden = true;
}

// ---- measuring -------------------------------------------------------

// A character a field cannot hold, as the note names it: itself, or, when
// it shows nothing, its Unicode name (from the module).
function shownCharacter(refused) {
  return '「' + (refused.name || refused.text) + '」';
}

// What is wrong with a field ('' when nothing), from the module's
// measure of it in Shift-JIS (the conversion's own check of a line); shows
// its count and note.
function measure(field) {
  const text = field.input.value;
  const m = session.api.measureText(text);
  const limit = limits[field.kind];
  const notes = [];
  const named = (list) => [...new Set(list.map(shownCharacter))].join('');
  const controls = m.refused.filter((r) => r.control);
  const unheld = m.refused.filter((r) => !r.control);
  if (controls.length > 0) notes.push(named(controls) + 'は せいぎょ もじ です。ゲームに でないので つかえません (タブは くうはくに して ください)。');
  if (unheld.length > 0) notes.push(named(unheld) + 'は Shift-JIS に ない もじです。つかえません。');
  if (m.bytes > limit) notes.push('ながすぎます (' + limit + ' バイト まで)。');
  if ((field.kind === 'title' || field.kind === 'author') && m.separator) notes.push('くうはく や 「、」「,」は つかえません。');
  if (field.kind === 'question' && field.row === 0 && m.headerMark) notes.push('1もんめの もんだいは 「※」で はじめられません。');
  showText(field.count, m.bytes + ' / ' + limit + ' バイト');
  field.count.classList.toggle('over', m.bytes > limit);
  showText(field.note, notes.join(' '));
  if (field.input.getAttribute('aria-invalid') !== (notes.length ? 'true' : 'false')) field.input.setAttribute('aria-invalid', notes.length ? 'true' : 'false');
  return notes.join(' ');
}

// An element's text set to `text`, touching the page only when it changes
// (the text itself changed in place): a key in a field changes its count
// and seldom more.
function showText(element, text) {
  const node = element.firstChild;
  if (node && !node.nextSibling && node.nodeType === Node.TEXT_NODE) {
    if (node.data !== text) node.data = text;
  } else if (text !== '' || node) {
    element.textContent = text;
  }
}

// Text pasted or typed in a decomposed form (か and U+3099, as a Mac
// gives it) in its composed form, which Shift-JIS holds: the field's value
// is made NFC, the caret kept where it was.
function composeField(input) {
  const text = input.value;
  const composed = text.normalize('NFC');
  if (composed === text) return;
  const caret = input.selectionStart;
  input.value = composed;
  if (caret !== null) {
    const at = text.slice(0, caret).normalize('NFC').length;
    input.setSelectionRange(at, at);
  }
}

// The first field that cannot be saved as it is, with every problem
// counted.
function problems() {
  let count = 0;
  let first = null;
  for (const f of fields) {
    let wrong = measure(f);
    if (f.kind === 'title' && f.input.value === '') {
      wrong = 'だいめいを いれて ください。';
      f.note.textContent = wrong;
    }
    if (wrong) { count++; if (!first) first = f; }
  }
  return { count, first };
}

// ---- the preview -----------------------------------------------------

function queuePreview(q) {
  previewRow = q;
  if (previewQueued) return;
  previewQueued = true;
  window.requestAnimationFrame(() => {
    previewQueued = false;
    drawPreview();
  });
}

function drawPreview() {
  const lines = rowFields(previewRow).map((f) => f.input.value);
  const cells = session.api.previewQuestion(lines, session.args);
  drawScreenPart($('editor-preview'), cells, 3, 13);
  showText($('editor-preview-label'), 'がめんの みほん (' + (previewRow + 1) + ' もんめ)');
  if ($('editor-preview').dataset.row !== String(previewRow + 1)) $('editor-preview').dataset.row = String(previewRow + 1);
}

// ---- the collection's text -------------------------------------------

// The UTF-8 text of the collection: a header line with the title and the
// author, then 25 records of five lines.
function collectionText() {
  const draft = draftOf();
  const lines = ['※1 ' + draft.title + (draft.author ? ' - ' + draft.author : '')];
  for (const row of draft.rows) lines.push(row.question, ...row.choices, String(row.answer));
  return lines.join('\n') + '\n';
}

// The field (or the right choice's select) of a line of collectionText():
// line 1 the header, then five lines a record. null for the whole file.
function placeOfLine(line) {
  if (line < 2) return line === 1 ? { name: 'だいめい', field: fields[0] } : null;
  const q = Math.floor((line - 2) / 5);
  const k = (line - 2) % 5;
  if (q >= RECORDS) return null;
  if (k === 4) return { name: (q + 1) + 'もんめの せいかい', select: answers[q] };
  const field = rowFields(q)[k];
  return { name: (q + 1) + 'もんめの ' + (k === 0 ? 'もんだい' : 'こたえ ' + k), field };
}

// The check's findings in the editor's words: each named by its row and
// field, and said at the field itself too.
function showFindings(findings) {
  const list = $('editor-findings');
  list.textContent = '';
  let first = null;
  for (const finding of findings || []) {
    const place = placeOfLine(finding.line);
    const item = document.createElement('li');
    item.textContent = (place ? place.name + ': ' : '') + (finding.severity ? finding.severity + ': ' : '') + finding.text;
    list.appendChild(item);
    const target = place && (place.field || null);
    if (target) {
      target.note.textContent = (target.note.textContent ? target.note.textContent + ' ' : '') + finding.text;
      if (finding.severity === 'エラー') target.input.setAttribute('aria-invalid', 'true');
    }
    if (!first && place && finding.severity === 'エラー') first = place.field ? place.field.input : place.select;
  }
  return first;
}

// The collection file (Shift-JIS, CR LF) as `vexc --convert` writes it,
// or null when the fields or the check say it cannot be.
function convertedCollection() {
  $('editor-findings').textContent = '';
  const found = problems();
  if (found.count > 0) {
    $('editor-status').textContent = 'なおす ところが あります (' + found.count + ' か所)。';
    found.first.input.focus();
    return null;
  }
  const answer = session.api.convertCollection(collectionText());
  const first = showFindings(answer.findings);
  if (!answer.ok) {
    $('editor-status').textContent = 'この もんだいは まだ つかえません。なおす ところは したに あります。';
    if (first) first.focus();
    return null;
  }
  return answer.bytes;
}

function baseName() {
  if (fileName) return fileName.replace(/\.[^.]*$/, '');
  return $('editor-title').value.trim() || 'MONDAI';
}


// ---- actions ---------------------------------------------------------

// Asks what to do with a new collection whose name an own collection has:
// 'replace', 'keep' (both, the new one under the next free name) or null
// (nothing, also when the editor is closed meanwhile).
let answerTaken = null;

function askTaken(name) {
  settleTaken(null);
  $('editor-taken-text').textContent = '「' + name + '」は もう あります。あたらしい もんだいで おきかえますか？ それとも りょうほう のこしますか？';
  $('editor-taken').hidden = false;
  $('editor-taken-keep').focus();
  return new Promise((resolve) => { answerTaken = resolve; });
}

function settleTaken(choice) {
  $('editor-taken').hidden = true;
  const resolve = answerTaken;
  answerTaken = null;
  if (resolve) resolve(choice);
}

// Stores the collection (bytes): over the own collection being changed, or
// as a new one (asking first when its name is taken by another collection).
// The module stores nothing when an own collection holds these very bytes.
async function save() {
  const bytes = convertedCollection();
  if (!bytes) return;
  let answer;
  let replaced = false;
  if (fileName && session.api.ownCollectionBytes(fileName)) {
    answer = session.api.storeCollection(bytes, fileName, fileName);
    replaced = true;
  } else {
    const own = session.api.ownName(bytes, baseName());
    let over = '';
    if (own.taken && !own.same && !own.already) {
      const choice = await askTaken(own.name);
      if (choice === null) { $('editor-status').textContent = 'ほぞん しませんでした。'; return; }
      if (choice === 'replace') over = own.name;
    }
    answer = session.api.storeCollection(bytes, baseName(), over);
    replaced = over !== '';
  }
  showFindings(answer.findings);
  if (!answer.ok) {
    $('editor-status').textContent = answer.namesUsedUp
      ? 'なまえが もう ありません。つかわない もんだいを けしてから ほぞん して ください。'
      : 'ほぞん できません。';
    return;
  }
  fileName = answer.name;
  $('editor-file').textContent = 'なおして いる もんだい: ' + fileName;
  dropDraft();
  await saveFiles();
  showOwnCollections();
  $('editor-status').textContent = answer.already
    ? 'おなじ もんだいが もう 「' + fileName + '」に あります。あたらしく ほぞん した ものは ありません。'
    : '「' + fileName + '」に ' + (replaced ? 'うわがき' : 'ほぞん') + ' しました。ジャンル「じぶんの もんだい」に あります。' +
      (answer.taken ? answer.taken + ' は もう あるので、べつの なまえに しました。' : '');
}

async function tryOut() {
  const bytes = convertedCollection();
  if (!bytes) return;
  const answer = session.api.takeCollection(bytes);
  if (!answer.ok) {
    showFindings(answer.findings);
    $('editor-status').textContent = 'この もんだいで あそべません。';
    return;
  }
  keepDraft();
  await saveFiles();
  window.location.reload();
}

function open(draft) {
  buildRows();
  fill(draft);
  $('editor-draft').hidden = storedDraft() === null;
  if (!dialog.open) dialog.showModal();
  queuePreview(0);
  $('editor-title').focus();
}

function emptyDraft() {
  return { fileName: '', title: '', author: '', rows: [] };
}

// The draft of a collection as the module reads it (a sample or an own
// collection), or null when it cannot be opened (said in the panel).
function collectionDraft(collection, name) {
  if (!collection || !collection.ok) {
    $('import-result').textContent = '「' + name + '」は ひらけません。';
    return null;
  }
  return {
    fileName: '',
    title: collection.title,
    author: collection.author,
    rows: collection.records.map((r) => ({ question: r.lines[0], choices: r.lines.slice(1), answer: r.answer })),
  };
}

// Opens the editor on something else than the draft: asks first when a
// draft would be lost.
function openInstead(draft) {
  if (!draft) return;
  if (storedDraft() && !window.confirm('かきかけの もんだいが あります。すてて ひらきますか？')) return;
  dropDraft();
  open(draft);
}

// The samples under their genres' names, in the genres' order (the
// module's, from VEX.CFG). Listed when first needed (the panel opened, a
// sample asked for) or once the page is idle after its first frames: the
// module reads every sample's header for it, which the title need not wait
// for.
let samplesListed = false;
export function sampleList() {
  const select = $('editor-sample');
  if (samplesListed || !session.api) return select;
  samplesListed = true;
  select.textContent = '';
  let group = null;
  for (const sample of session.api.listSamples()) {
    if (!group || group.label !== sample.genre) {
      group = document.createElement('optgroup');
      group.label = sample.genre;
      select.appendChild(group);
    }
    const option = document.createElement('option');
    option.value = sample.id;
    option.textContent = sample.title || sample.name;
    group.appendChild(option);
  }
  return select;
}

// ---- questions from elsewhere ------------------------------------------
// A spreadsheet's rows (CSV or pasted tab-separated text), Aiken or GIFT,
// read by the module into collections of 25 (its findings by the source's
// row or line); the first fills the editor's rows, still to be edited
// before saving, and the others are offered beside it.

let imported = null;  // the module's answer of the last import

function hasRows() {
  return fields.some((f) => f.input.value !== '') || answers.some((a) => a.value !== '0');
}

function fillImported(index) {
  const c = imported.collections[index];
  fill({
    fileName: '', title: c.title, author: c.author,
    rows: c.records.map((r) => ({ question: r.lines[0], choices: r.lines.slice(1), answer: r.answer })),
  });
  keepDraft();
  queuePreview(0);
}

function showImported(answer, source) {
  const result = $('editor-import-result');
  const part = $('editor-import-part');
  if (!answer.ok) {
    result.textContent = '「' + source + '」から もんだいを よみこめませんでした。';
    listFindings($('editor-findings'), answer.findings);
    return;
  }
  if (hasRows() && !window.confirm('いま かいて いる もんだいを よみこんだ もので おきかえますか？')) return;
  imported = answer;
  part.textContent = '';
  answer.collections.forEach((c, i) => {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = c.title + ' (' + c.questions + ' もん、' + c.first + '〜' + c.last + ' ぎょうめ)';
    part.appendChild(option);
  });
  part.hidden = answer.collections.length < 2;
  $('editor-import-part-label').hidden = part.hidden;
  fillImported(0);
  result.textContent = '「' + source + '」(' + answer.source + ') から ' + answer.questions + ' もん よみこみました。' +
    (answer.collections.length > 1 ? '25 もんずつ ' + answer.collections.length + ' この もんだいに わけました。' : '') +
    'ほぞん する まえに なおせます。';
  listFindings($('editor-findings'), answer.findings);
}

function importTitle(stem) {
  return $('editor-title').value.trim() || stem;
}

async function importFile(input) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  if (file.size > IMPORT_LIMIT) { $('editor-import-result').textContent = 'ファイルが おおきすぎます (1 MB まで)。'; return; }
  const bytes = new Uint8Array(await file.arrayBuffer());
  showImported(session.api.importQuestions(bytes, file.name, importTitle(file.name.replace(/\.[^.]*$/, '')), 0), file.name);
}

function importPaste() {
  const text = $('editor-paste').value;
  if (text.trim() === '') { $('editor-import-result').textContent = 'はりつけた ものが ありません。'; return; }
  showImported(session.api.importText(text.normalize('NFC'), '', importTitle('MONDAI'), 0), 'はりつけた もの');
}

export function setUpEditor() {
  dialog.addEventListener('keydown', (event) => event.stopPropagation());
  dialog.addEventListener('submit', (event) => event.preventDefault());
  dialog.addEventListener('input', (event) => {
    const field = fieldOfInput.get(event.target);
    if (field) {
      composeField(field.input);
      measure(field);
      if (field.row >= 0) queuePreview(field.row);
    }
    keepDraftSoon();
  });
  dialog.addEventListener('change', () => keepDraftSoon());
  window.addEventListener('pagehide', keepDraftNow);
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') keepDraftNow(); });
  dialog.addEventListener('focusin', (event) => {
    const set = event.target.closest && event.target.closest('.editor-row');
    if (set && Number(set.dataset.row) !== previewRow) queuePreview(Number(set.dataset.row));
  });
  $('editor-new').addEventListener('click', () => openInstead(emptyDraft()));
  $('editor-draft').addEventListener('click', () => { const draft = storedDraft(); if (draft) open(draft); });
  $('editor-copy').addEventListener('click', () => {
    const select = sampleList();
    if (select.value) openInstead(collectionDraft(session.api.readSample(select.value), select.selectedOptions[0].textContent));
  });
  $('editor-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', () => { keepDraftNow(); settleTaken(null); });
  $('editor-taken-replace').addEventListener('click', () => settleTaken('replace'));
  $('editor-taken-keep').addEventListener('click', () => settleTaken('keep'));
  $('editor-taken-cancel').addEventListener('click', () => settleTaken(null));
  $('editor-drop').addEventListener('click', () => {
    if (!window.confirm('かいた ものを すてますか？')) return;
    dropDraft();
    dialog.close();
  });
  const status = $('editor-status');
  $('editor-save').addEventListener('click', saying(status, save));
  $('editor-try').addEventListener('click', saying(status, tryOut));
  $('editor-download-vex').addEventListener('click', saying(status, () => {
    const bytes = convertedCollection();
    if (bytes) download(bytes, baseName() + '.VEX', 'application/octet-stream');
  }));
  $('editor-download-text').addEventListener('click', saying(status, () => {
    if (convertedCollection()) download(new TextEncoder().encode(collectionText()), baseName() + '.txt', 'text/plain;charset=utf-8');
  }));
  $('editor-share').addEventListener('click', saying(status, () => {
    const bytes = convertedCollection();
    return bytes ? showLink(bytes, $('editor-title').value) : null;
  }));
  $('editor-import-toggle').addEventListener('click', () => {
    const part = $('editor-import');
    part.hidden = !part.hidden;
    $('editor-import-toggle').setAttribute('aria-expanded', String(!part.hidden));
  });
  $('editor-import-choose').addEventListener('click', () => $('editor-import-file').click());
  $('editor-import-file').addEventListener('change', saying($('editor-import-result'), () => importFile($('editor-import-file'))));
  $('editor-paste-read').addEventListener('click', saying($('editor-import-result'), importPaste));
  $('editor-import-part').addEventListener('change', () => {
    if (imported) fillImported(Number($('editor-import-part').value));
  });
  for (const [id, tabs, name] of [['editor-template-csv', false, 'KESIMO.csv'], ['editor-template-tsv', true, 'KESIMO.tsv']]) {
    $(id).addEventListener('click', saying(status, () => {
      const type = tabs ? 'text/tab-separated-values;charset=utf-8' : 'text/csv;charset=utf-8';
      download(new TextEncoder().encode(session.api.spreadsheetTemplate(tabs).text), name, type);
    }));
  }
  $('editor-export-csv').addEventListener('click', saying(status, () => {
    const bytes = convertedCollection();
    if (!bytes) return;
    const rows = session.api.collectionRows(bytes, false);
    if (rows.ok) download(new TextEncoder().encode(rows.text), baseName() + '.csv', 'text/csv;charset=utf-8');
  }));
  decorateOwnCollections((item, entry) => {
    const edit = document.createElement('button');
    edit.type = 'button';
    edit.textContent = 'なおす';
    edit.addEventListener('click', () => {
      const bytes = session.api.ownCollectionBytes(entry.name);
      const draft = collectionDraft(bytes && session.api.readCollection(bytes), entry.name);
      if (draft) { draft.fileName = entry.name; openInstead(draft); }
    });
    const share = document.createElement('button');
    share.type = 'button';
    share.textContent = 'リンクで わたす';
    share.addEventListener('click', () => {
      const bytes = session.api.ownCollectionBytes(entry.name);
      if (bytes) showLink(bytes, entry.title || entry.name);
      else $('import-result').textContent = '「' + entry.name + '」は ひらけません。';
    });
    item.append(' ', edit, ' ', share);
  });
  }

  // The editor once the module runs: its limits and samples.
  export function startEditor() {
  limits = session.api.fieldLimits();
  const panel = $('panel');
  panel.addEventListener('toggle', () => { if (panel.open) sampleList(); });
  panel.querySelector('summary').addEventListener('click', sampleList);
  if (panel.open) sampleList();
  // After the title's frame (two frames on), when the page is idle.
  const later = () => (window.requestIdleCallback ? window.requestIdleCallback(sampleList, { timeout: 1000 }) : window.setTimeout(sampleList, 0));
  window.requestAnimationFrame(() => window.requestAnimationFrame(later));
  $('editor-draft').hidden = storedDraft() === null;
  }
