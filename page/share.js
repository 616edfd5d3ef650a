// A collection handed on by a link: the address carries the collection file
// itself after "#vex1=", compressed with the browser's own CompressionStream
// (deflate-raw) and written in base64url, so it never reaches a server. The
// page draws the link's QR code (qrcode.js, the qrcode-generator package's module).
//
// Opening such an address shows the collection's title, author and first
// question and asks whether to play it; yes stores it in the own genre by
// the module's check of an upload (a link is outside input, as a file is)
// and starts the game with it. A damaged or too long link, or one whose
// collection fails the check, is said to be so and changes nothing.
import { session } from './module.js';
import { newCollectionName } from './panel.js';
import { saveFiles } from './play-folder.js';
import { drawQrCode } from './qr.js';
import { drawScreenPart } from './screen.js';
import { $, listFindings, saying } from './ui.js';

const PREFIX = 'vex1=';
// A collection written in the page is a few kilobytes; a link far longer
// than any of them is not taken.
const MAX_LINK_CHARACTERS = 16000;
const MAX_COLLECTION_BYTES = 64 * 1024;


// ---- base64url and compression ----------------------------------------

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError('damaged');
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
  let binary;
  try {
    binary = atob(padded);
  } catch (err) {
    throw new LinkError('damaged');
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

class LinkError extends Error {}

async function compress(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Inflates at most MAX_COLLECTION_BYTES; more is a link too long.
async function decompress(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > MAX_COLLECTION_BYTES) {
        // The stream is left unread: its cancelling has nothing to say.
        reader.cancel().catch((err) => console.warn('KESIMO: cancelling the link\'s inflation', err));
        throw new LinkError('too-long');
      }
      parts.push(value);
    }
  } catch (err) {
    if (err instanceof LinkError) throw err;
    throw new LinkError('damaged');
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) { out.set(part, at); at += part.length; }
  return out;
}

function pageAddress() {
  return window.location.origin + window.location.pathname;
}

async function linkOf(collectionBytes) {
  return pageAddress() + '#' + PREFIX + toBase64Url(await compress(collectionBytes));
}

// ---- making a link ------------------------------------------------------

// Shows the link of a collection file (its bytes) with its QR code.
export async function showLink(collectionBytes, title) {
  const dialog = $('share');
  const status = $('share-status');
  const link = await linkOf(collectionBytes);
  status.textContent = '';
  $('share-link').value = '';
  $('share-qr').hidden = true;
  if (link.length > MAX_LINK_CHARACTERS) {
    $('share-about').textContent = '「' + title + '」は ながすぎて リンクに できません。ファイルで わたして ください。';
  } else {
    $('share-about').textContent = '「' + title + '」の リンク (' + link.length + ' もじ)。クラスの けいじばんに はったり、QR コードを よみとって もらったり できます。';
    $('share-link').value = link;
    try {
      drawQrCode($('share-qr'), link);
      $('share-qr').hidden = false;
    } catch (err) {
      status.textContent = 'ながすぎて QR コードに できません。リンクを はって ください。';
    }
  }
  if (!dialog.open) dialog.showModal();
  $('share-link').focus();
  $('share-link').select();
  return link;
}

// ---- opening a link ------------------------------------------------------

function linkPayload() {
  const hash = window.location.hash.replace(/^#/, '');
  return hash.startsWith(PREFIX) ? hash.slice(PREFIX.length) : null;
}

function forgetLink() {
  const url = new URL(window.location.href);
  url.hash = '';
  window.history.replaceState(null, '', url.href.replace(/#$/, ''));
}

const FAILURE_TEXT = {
  damaged: 'この リンクは こわれています。もういちど もらって ください。',
  'too-long': 'この リンクは ながすぎます。もんだいの ファイルで もらって ください。',
  check: 'この リンクの もんだいは つかえません。なにも かわって いません。',
};

function openDialog() {
  const dialog = $('shared');
  $('shared-about').textContent = '';
  $('shared-status').textContent = '';
  $('shared-findings').textContent = '';
  $('shared-preview').hidden = true;
  $('shared-ask').hidden = true;
  $('shared-yes').hidden = true;
  $('shared-no').textContent = 'とじる';
  if (!dialog.open) dialog.showModal();
  return dialog;
}

function refuse(kind, findings) {
  openDialog();
  $('shared-status').textContent = FAILURE_TEXT[kind];
  listFindings($('shared-findings'), findings);
  $('shared-no').focus();
}

let offered = null;  // the bytes of the collection the dialog offers

export async function openLink() {
  const payload = linkPayload();
  if (payload === null) return;
  offered = null;
  let bytes;
  try {
    if (payload.length > MAX_LINK_CHARACTERS) throw new LinkError('too-long');
    bytes = await decompress(fromBase64Url(payload));
    if (bytes.length === 0) throw new LinkError('damaged');
  } catch (err) {
    refuse(err instanceof LinkError ? err.message : 'damaged');
    return;
  }
  const collection = session.api.readCollection(bytes);
  if (!collection.ok) { refuse('check', collection.findings); return; }
  offered = { bytes, title: collection.title };
  openDialog();
  const first = collection.records.find((record) => record.answer !== 0) || collection.records[0];
  $('shared-about').textContent = 'だいめい: ' + collection.title + '　さくしゃ: ' + (collection.author || 'なし') +
    '　さいしょの もんだい: ' + first.lines[0];
  const preview = $('shared-preview');
  drawScreenPart(preview, session.api.previewQuestion(first.lines, session.args), 3, 13);
  preview.hidden = false;
  $('shared-ask').hidden = false;
  $('shared-yes').hidden = false;
  $('shared-no').textContent = 'いいえ';
  $('shared-yes').focus();
}

// Stores the offered collection in the own genre as an upload is stored,
// makes it the one in use, and starts the game with it.
async function acceptOffer() {
  if (!offered) return;
  const stored = session.api.storeCollection(offered.bytes, newCollectionName(offered.bytes, offered.title));
  const taken = stored.ok ? session.api.takeOwnCollection(stored.name) : stored;
  if (!taken.ok) {
    $('shared-status').textContent = stored.ok ? 'この もんだいで あそべません。' : FAILURE_TEXT.check;
    listFindings($('shared-findings'), taken.findings);
    return;
  }
  await saveFiles();
  forgetLink();
  window.location.reload();
}

export function setUpShare() {
  for (const id of ['share', 'shared']) {
    // The keys typed in these dialogs are theirs, not the game's.
    $(id).addEventListener('keydown', (event) => event.stopPropagation());
  }
  $('share-close').addEventListener('click', () => $('share').close());
  $('share-copy').addEventListener('click', async () => {
    const text = $('share-link').value;
    try {
      await navigator.clipboard.writeText(text);
      $('share-status').textContent = 'リンクを コピーしました。';
    } catch (err) {
      $('share-link').select();
      $('share-status').textContent = 'コピー できません。リンクを えらんで コピーして ください。';
    }
  });
  $('shared-yes').addEventListener('click', saying($('shared-status'), acceptOffer));
  $('shared-no').addEventListener('click', () => $('shared').close());
  $('shared').addEventListener('close', () => { offered = null; if (linkPayload() !== null) forgetLink(); });
  window.addEventListener('hashchange', () => { if (session.api) openLink(); });
  }
