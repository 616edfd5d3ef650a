// The panel's files: the own collections (listed, removed, uploaded), the
// settings file KESMO.CFG (downloaded, uploaded) and the play folder put
// back as a first visit has it. Every file goes to the module as bytes; the
// module converts, checks, names and stores it, and answers with findings.
import { session } from './module.js';
import { keepsFiles, saveFiles } from './play-folder.js';
import { $, download, listFindings } from './ui.js';

const MAX_UPLOAD_BYTES = 1 << 20;

class UploadTooLarge extends Error {}

// The file chosen in a file input (read whole), or null when none was.
async function readUpload(input, limit) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return null;
  if (file.size > limit) throw new UploadTooLarge(file.name);
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

// The chosen file, or null: none chosen, or one that could not be read
// (said on the status line, tooLarge for a file over the limit, 1 MB
// unless told).
export async function chosenUpload(input, status, tooLarge, limit = MAX_UPLOAD_BYTES) {
  try {
    return await readUpload(input, limit);
  } catch (err) {
    status.textContent = err instanceof UploadTooLarge ? tooLarge : 'ファイルを よめませんでした (' + err.message + ')。';
    return null;
  }
}

// The removal question names the file and, when it has one, its title.
function removalQuestion(entry) {
  return (entry.title ? '「' + entry.title + '」(' + entry.name + ')' : entry.name) + ' を けしますか？';
}

// After an upload whose name another collection had: the page offers to
// put the new one in its place instead.
function offerReplacing(answer) {
  const result = $('import-result');
  const replace = document.createElement('button');
  replace.type = 'button';
  replace.id = 'import-replace';
  replace.textContent = answer.taken + ' を これで おきかえる';
  replace.addEventListener('click', () => {
    if (!window.confirm('まえの ' + answer.taken + ' は きえます。よいですか？')) return;
    const done = session.api.replaceCollection(answer.name, answer.taken);
    replace.remove();
    result.textContent = done ? answer.taken + ' を あたらしい もんだいで おきかえました。' : answer.taken + ' を おきかえられませんでした。';
    saveFiles();
    showOwnCollections();
  });
  result.append(' ', replace);
}

// Further buttons of an own collection's entry (the editor's, the links').
const ownItemDecorations = [];
// The list's items by name and title: showing the list again touches only
// the entries that changed (a thousand own collections stay quick).
const ownItems = new Map();

export function decorateOwnCollections(decorate) {
  ownItemDecorations.push(decorate);
  ownItems.clear();
  $('own').textContent = '';
  if (session.api) showOwnCollections();
}

function ownItem(entry) {
  const item = document.createElement('li');
  item.textContent = (entry.title ? entry.title + ' ' : '') + '(' + entry.name + ') ';
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.textContent = 'けす';
  remove.addEventListener('click', () => {
    if (!window.confirm(removalQuestion(entry))) return;
    if (!session.api.removeCollection(entry.name)) $('import-result').textContent = entry.name + ' を けせませんでした。';
    saveFiles();
    showOwnCollections();
  });
  item.appendChild(remove);
  for (const decorate of ownItemDecorations) decorate(item, entry);
  return item;
}

export function showOwnCollections() {
  const list = $('own');
  const shown = new Set();
  let next = list.firstChild;
  for (const entry of session.api.listOwnCollections()) {
    const key = entry.name + '\n' + entry.title;
    shown.add(key);
    let item = ownItems.get(key);
    if (!item) {
      item = ownItem(entry);
      ownItems.set(key, item);
    }
    if (item === next) next = next.nextSibling;
    else list.insertBefore(item, next);
  }
  for (const [key, item] of ownItems) {
    if (shown.has(key)) continue;
    item.remove();
    ownItems.delete(key);
  }
}

async function importCollection(input) {
  const result = $('import-result');
  const findings = $('findings');
  findings.textContent = '';
  const upload = await chosenUpload(input, result, 'ファイルが おおきすぎます (1 MB まで)。');
  if (!upload) return;
  const answer = session.api.storeCollection(upload.bytes, upload.name);
  // Said stored once the storage has kept it; one the storage refuses
  // leaves the play folder as it was.
  const failure = answer.ok && !answer.already ? await saveFiles() : null;
  if (failure && keepsFiles()) {
    session.api.removeCollection(answer.name);
    result.textContent = '「' + upload.name + '」を のこせませんでした (' +
      (failure.name === 'QuotaExceededError' ? 'ブラウザの ほぞんばしょが いっぱいです' : 'ブラウザの ほぞんばしょが つかえません') +
      ')。まえの ファイルは そのままです。';
    showOwnCollections();
    return;
  }
  if (answer.ok && answer.already) {
    result.textContent = '「' + upload.name + '」は もう ' + answer.name + ' として あります。あたらしく いれた ものは ありません。';
  } else if (answer.ok) {
    result.textContent = '「' + upload.name + '」を ' + answer.name + ' として いれました。' +
      (answer.taken ? answer.taken + ' は もう あるので、べつの なまえに しました。' : '') +
      '問題を変える (Tab) の ジャンル「じぶんの もんだい」に あります。' +
      (failure ? 'この ブラウザでは ページを とじると きえます。' : '');
  } else if (answer.namesUsedUp) {
    result.textContent = '「' + upload.name + '」の なまえが もう ありません (おなじ なまえの もんだいが いっぱいです)。つかわない もんだいを けしてから いれて ください。';
  } else {
    result.textContent = '「' + upload.name + '」は いれられません。なおして から もういちど どうぞ。';
  }
  if (answer.ok && answer.taken) offerReplacing(answer);
  listFindings(findings, answer.findings);
  showOwnCollections();
}

function downloadSettings() {
  const bytes = session.api.settingsBytes();
  if (!bytes) { $('file-result').textContent = 'KESMO.CFG は まだ ありません (ゲームが はじまると つくられます)。'; return; }
  download(bytes, 'KESMO.CFG', 'application/octet-stream');
}

// An uploaded KESMO.CFG is checked by the game's reading of the file; the
// one in the play folder is replaced only by a sound one.
async function uploadSettings(input) {
  const findings = $('cfg-findings');
  findings.textContent = '';
  const upload = await chosenUpload(input, $('file-result'), 'ファイルが おおきすぎます。');
  if (!upload) return;
  const answer = session.api.checkSettings(upload.bytes);
  if (!answer.ok) {
    $('file-result').textContent = '「' + upload.name + '」は KESMO.CFG に できません。いまの KESMO.CFG は そのままです。';
    listFindings(findings, answer.findings);
    return;
  }
  await saveFiles();
  $('file-result').textContent = 'KESMO.CFG を いれました。はじめから よみこみます…';
  window.location.reload();
}

async function restoreSamples() {
  if (!window.confirm('あそびの フォルダを はじめの ようすに もどします。じぶんの もんだいと KESMO.CFG も きえます。よいですか？')) return;
  try {
    await session.api.restoreSamples();
  } catch (err) {
    $('file-result').textContent = 'はじめの ようすに もどせませんでした (' + err.message + ')。';
    return;
  }
  window.location.reload();
}

export function setUpPanel() {
  const importFile = $('import-file');
  $('import').addEventListener('click', () => importFile.click());
  importFile.addEventListener('change', () => importCollection(importFile));
  const cfgFile = $('cfg-file');
  $('cfg-download').addEventListener('click', downloadSettings);
  $('cfg-upload').addEventListener('click', () => cfgFile.click());
  cfgFile.addEventListener('change', () => uploadSettings(cfgFile));
  $('restore').addEventListener('click', restoreSamples);
  $('again').addEventListener('click', () => window.location.reload());
  // A control of the panel clicked with the pointer gives the focus back
  // once used, so the keys go to the game again; one used from the
  // keyboard keeps it (the keyboard goes on through the controls).
  $('panel').addEventListener('click', (event) => {
    if (event.detail === 0) return;
    const control = event.target.closest('button, summary, input');
    if (control && control.type !== 'file') control.blur();
  });
}
