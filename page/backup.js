// The own collections in one file, to keep them (the browser's storage is
// cleared by some browsers and school policies) and to move them to another
// device or browser. The file is JSON:
//
//   {"format": "kesimo-collections", "version": 1, "saved": "2026-12-21T…Z",
//    "collections": [{"name": "どうぶつ.VEX", "title": "どうぶつ", "bytes": "<base64url>"}, …]}
//
// Loading one stores each collection as an upload is stored (the module
// checks and names it): one already there with these very bytes is not
// stored again, one whose name another collection has gets the next free
// name, and both are said. A file that is not such a backup, or is too
// large, is refused whole, with what is wrong with it, and changes nothing.
import { session } from './module.js';
import { chosenUpload, showOwnCollections } from './panel.js';
import { saveFiles } from './play-folder.js';
import { fromBase64Url, toBase64Url } from './share.js';
import { readSetting, writeSetting } from './storage.js';
import { $, download, saying } from './ui.js';

const FORMAT = 'kesimo-collections';
const VERSION = 1;
const MAX_COLLECTIONS = 1000;
const MAX_FILE_BYTES = 16 << 20;
const MAX_NAME_CHARACTERS = 64;
const MAX_TITLE_CHARACTERS = 64;
const DATE_KEY = 'backupDate';

class BackupError extends Error {}

// ---- writing --------------------------------------------------------------

function backupOf(entries, saved) {
  const collections = [];
  for (const entry of entries) {
    const bytes = session.api.ownCollectionBytes(entry.name);
    if (bytes) collections.push({ name: entry.name, title: entry.title || '', bytes: toBase64Url(bytes) });
  }
  return { format: FORMAT, version: VERSION, saved: saved.toISOString(), collections };
}

function day(date) {
  const two = (n) => String(n).padStart(2, '0');
  return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate());
}

function showBackupDate() {
  const kept = readSetting(DATE_KEY);
  const date = kept ? new Date(kept) : null;
  $('backup-date').textContent = date && !Number.isNaN(date.getTime())
    ? 'さいごに ファイルに した ひ: ' + day(date)
    : 'まだ ファイルに して いません。';
}

function downloadBackup() {
  const status = $('backup-result');
  $('backup-findings').textContent = '';
  const entries = session.api.listOwnCollections();
  if (entries.length === 0) { status.textContent = 'じぶんの もんだいは まだ ありません。'; return; }
  const now = new Date();
  const backup = backupOf(entries, now);
  download(new TextEncoder().encode(JSON.stringify(backup, null, 1) + '\n'), 'kesimo-collections-' + day(now) + '.json', 'application/json');
  status.textContent = backup.collections.length + ' この もんだいを ファイルに しました。';
  if (!writeSetting(DATE_KEY, now.toISOString())) status.textContent += ' (この ブラウザには ひづけを のこせません。)';
  showBackupDate();
}

// ---- reading --------------------------------------------------------------

function isText(value, limit) {
  return typeof value === 'string' && value.length <= limit;
}

// The collections of a backup file (its bytes): [{name, title, bytes}].
// Throws a BackupError saying what is wrong.
export function readBackup(fileBytes, fileLimit) {
  if (fileBytes.length > MAX_FILE_BYTES) throw new BackupError('ファイルが おおきすぎます。');
  let backup;
  try {
    backup = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(fileBytes));
  } catch (err) {
    throw new BackupError('じぶんの もんだいの ファイルでは ありません (JSON で ない)。');
  }
  if (backup === null || typeof backup !== 'object' || backup.format !== FORMAT) {
    throw new BackupError('じぶんの もんだいの ファイルでは ありません。');
  }
  if (backup.version !== VERSION) {
    throw new BackupError(Number.isInteger(backup.version) && backup.version > VERSION
      ? 'あたらしい KESIMO で つくった ファイルです。この ページでは よめません。'
      : 'ファイルの かたちが ちがいます (version)。');
  }
  if (!Array.isArray(backup.collections)) throw new BackupError('ファイルが こわれています (collections が ありません)。');
  if (backup.collections.length > MAX_COLLECTIONS) throw new BackupError('もんだいが おおすぎます (' + MAX_COLLECTIONS + ' こ まで)。');
  const maxEncoded = Math.ceil(fileLimit * 4 / 3);
  return backup.collections.map((entry, index) => {
    const where = (index + 1) + ' こめの もんだい';
    if (entry === null || typeof entry !== 'object' || !isText(entry.name, MAX_NAME_CHARACTERS) || entry.name === '' ||
        !(entry.title === undefined || isText(entry.title, MAX_TITLE_CHARACTERS)) || typeof entry.bytes !== 'string') {
      throw new BackupError('ファイルが こわれています (' + where + ')。');
    }
    if (entry.bytes.length > maxEncoded) throw new BackupError(where + ' (' + entry.name + ') が おおきすぎます。');
    let bytes;
    try {
      bytes = fromBase64Url(entry.bytes);
    } catch (err) {
      throw new BackupError('ファイルが こわれています (' + where + ' ' + entry.name + ')。');
    }
    if (bytes.length === 0) throw new BackupError('ファイルが こわれています (' + where + ' ' + entry.name + ' が からです)。');
    return { name: entry.name, title: entry.title || '', bytes };
  });
}

function said(list, text) {
  const item = document.createElement('li');
  item.textContent = text;
  list.appendChild(item);
}

async function loadBackup(input) {
  const status = $('backup-result');
  const list = $('backup-findings');
  list.textContent = '';
  status.textContent = '';
  const upload = await chosenUpload(input, status, 'ファイルが おおきすぎます。', MAX_FILE_BYTES);
  if (!upload) return;
  let collections;
  try {
    collections = readBackup(upload.bytes, session.api.fieldLimits().file);
  } catch (err) {
    if (!(err instanceof BackupError)) throw err;
    status.textContent = '「' + upload.name + '」は よめません: ' + err.message + ' なにも かわって いません。';
    return;
  }
  let stored = 0;
  let already = 0;
  let refused = 0;
  for (const entry of collections) {
    const shown = (entry.title ? '「' + entry.title + '」' : '') + '(' + entry.name + ')';
    const answer = session.api.storeCollection(entry.bytes, entry.name);
    if (answer.ok && answer.already) {
      already++;
      said(list, shown + ' は もう ' + answer.name + ' として あります。');
    } else if (answer.ok) {
      stored++;
      said(list, answer.taken
        ? shown + ': ' + answer.taken + ' は べつの もんだいが つかって いるので、' + answer.name + ' に しました。'
        : shown + ' を いれました。');
    } else {
      refused++;
      said(list, shown + ' は いれられません: ' + answer.findings.map((f) => f.text).join(' / '));
    }
  }
  await saveFiles();
  showOwnCollections();
  status.textContent = '「' + upload.name + '」から ' + stored + ' こ いれました。' +
    (already ? already + ' こは もう ありました。' : '') + (refused ? refused + ' こは いれられませんでした。' : '');
}

export function setUpBackup() {
  const file = $('backup-file');
  $('backup-download').addEventListener('click', saying($('backup-result'), downloadBackup));
  $('backup-load').addEventListener('click', () => file.click());
  file.addEventListener('change', saying($('backup-result'), () => loadBackup(file)));
  showBackupDate();
}
