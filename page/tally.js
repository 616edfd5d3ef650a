// The teacher's tally ("せいせき を あつめる"): result codes typed, pasted as a
// list, or read by the device's camera where the browser offers a QR reader
// (BarcodeDetector); each read by the module, which refuses a code whose
// check does not hold. The cards are kept in this browser (record-store.js),
// each code once, shown as a table and downloaded as CSV (UTF-8 with a byte
// order mark, so that spreadsheet programs open it right). Nothing leaves
// the device.
import { cardOfCode, dateText } from './card.js';
import * as store from './record-store.js';
import { $, download } from './ui.js';

// The codes in a text: one per line, or separated by commas or semicolons
// (a pasted column or list). Blanks and "-" inside a code are its own: the
// module skips them.
function codesIn(text) {
  return text.split(/[\r\n,;、，]+/).map((c) => c.trim()).filter((c) => c.length > 0);
}

async function addCodes(text) {
  const status = $('tally-status');
  let added = 0;
  let twice = 0;
  const refused = [];
  for (const code of codesIn(text)) {
    const card = cardOfCode(code);
    if (!card) { refused.push(code); continue; }
    try {
      if (await store.addToTally(card)) added += 1; else twice += 1;
    } catch (err) {
      status.textContent = 'あつめた せいせきを ほぞん できません (ブラウザの ほぞんばしょ)。';
      console.warn('KESIMO:', err);
      return;
    }
  }
  const parts = [];
  if (added) parts.push(added + ' にん ぶん を いれました。');
  if (twice) parts.push(twice + ' つは もう はいって います。');
  if (refused.length) parts.push('よめない コード: ' + refused.join(' ') + ' (1 もじ でも ちがうと よめません)。');
  status.textContent = parts.join(' ') || 'コードが ありません。';
  await showTally();
}

let shown = [];

async function showTally() {
  try {
    shown = await store.readTally();
  } catch (err) {
    $('tally-status').textContent = 'あつめた せいせきを よめません (ブラウザの ほぞんばしょ)。';
    console.warn('KESIMO:', err);
    return;
  }
  const body = $('tally-rows');
  body.textContent = '';
  for (const card of shown) {
    const row = document.createElement('tr');
    for (const text of [card.name, card.title, card.right + ' / ' + card.asked, card.goal ? 'ゴール' : 'ゆきどまり', dateText(card.date)]) {
      const td = document.createElement('td');
      td.textContent = text;
      row.appendChild(td);
    }
    body.appendChild(row);
  }
  $('tally-table').hidden = shown.length === 0;
  $('tally-csv').disabled = shown.length === 0;
  $('tally-clear').disabled = shown.length === 0;
}

// A CSV field: quoted, quotes doubled; a text a spreadsheet would take for
// a formula is kept a text.
function csvField(value) {
  let text = String(value);
  if (/^[=+\-@\t\r]/.test(text)) text = "'" + text;
  return '"' + text.replace(/"/g, '""') + '"';
}

export function tallyCsv(cards) {
  const rows = [['なまえ', 'もんだい', 'せいかい', 'もんだいの かず', 'ゴール', 'ひづけ', 'コード']];
  for (const c of cards) {
    rows.push([c.name, c.title, c.right, c.asked, c.goal ? 'ゴール' : 'ゆきどまり', store.dateKey(c.date), c.code]);
  }
  return '\ufeff' + rows.map((r) => r.map(csvField).join(',')).join('\r\n') + '\r\n';
}

// ---- the camera, where the browser reads QR codes itself

let camera = null;

async function startCamera() {
  const status = $('tally-status');
  try {
    const detector = new window.BarcodeDetector({ formats: ['qr_code'] });
    const stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' } });
    const video = $('tally-video');
    video.srcObject = stream;
    video.hidden = false;
    await video.play();
    camera = { stream, stopped: false };
    $('tally-camera').textContent = 'カメラを とめる';
    status.textContent = 'カードの QR コードを カメラに みせて ください。';
    const seen = new Set();
    const look = async () => {
      if (!camera || camera.stopped) return;
      try {
        for (const code of await detector.detect(video)) {
          if (seen.has(code.rawValue)) continue;
          seen.add(code.rawValue);
          await addCodes(code.rawValue);
        }
      } catch (err) {
        console.warn('KESIMO: the QR reader', err);
      }
      if (camera && !camera.stopped) video.requestVideoFrameCallback(look);
    };
    video.requestVideoFrameCallback(look);
  } catch (err) {
    stopCamera();
    status.textContent = 'カメラを つかえません (' + (err && err.message ? err.message : String(err)) + ')。コードを うって ください。';
  }
}

function stopCamera() {
  if (camera) {
    camera.stopped = true;
    for (const track of camera.stream.getTracks()) track.stop();
  }
  camera = null;
  $('tally-video').hidden = true;
  $('tally-video').srcObject = null;
  $('tally-camera').textContent = 'カメラで よむ';
}

export function setUpTally() {
  const dialog = $('tally');
  $('tally-open').addEventListener('click', () => {
    if (!dialog.open) dialog.showModal();
    showTally();
  });
  $('tally-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', stopCamera);
  $('tally-add').addEventListener('click', async () => {
    await addCodes($('tally-codes').value);
    $('tally-codes').value = '';
  });
  $('tally-csv').addEventListener('click', () => {
    download(new TextEncoder().encode(tallyCsv(shown)), 'seiseki.csv', 'text/csv;charset=utf-8');
  });
  $('tally-clear').addEventListener('click', async () => {
    if (!window.confirm('あつめた せいせきを ぜんぶ けします。よいですか？')) return;
    try {
      await store.clearTally();
    } catch (err) {
      $('tally-status').textContent = 'けせませんでした (ブラウザの ほぞんばしょ)。';
    }
    showTally();
  });
  // The camera reader only where the browser reads QR codes itself.
  const cameraButton = $('tally-camera');
  cameraButton.hidden = !('BarcodeDetector' in window && navigator.mediaDevices);
  cameraButton.addEventListener('click', () => (camera ? stopCamera() : startCamera()));
}
