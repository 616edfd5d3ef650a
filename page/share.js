// A collection handed on by a link: the address carries the collection file
// itself after "#vex2=", in base64url: the file compressed with the
// browser's own CompressionStream (deflate-raw) after the link's check, the
// first 8 bytes of the compressed file's SHA-256 (which covers every bit of
// the link, also the last byte's padding that inflating passes over). It
// never reaches a server. The page draws the link's QR code (qr.js). A
// page opened from the disk (kesimo.html) has no address worth handing on: it offers the link's code (the part after "#") with how to
// open it, or a link on the hosted page's address the teacher sets once.
//
// Opening such an address shows the collection's title, author and first
// question and asks whether to play it; yes stores it in the own genre by
// the module's check of an upload (a link is outside input, as a file is)
// and starts the game with it. A damaged or too long link, or one whose
// collection fails the check, is said to be so and changes nothing; so is a
// link whose collection does not match its check (one character changed).
// A link of the earlier form "#vex1=" (without the check) is still offered,
// saying that it cannot be checked.
import { session } from './module.js';
import { saveFiles } from './play-folder.js';
import { drawQrCode } from './qr.js';
import { drawScreenPart } from './screen.js';
import { readSetting, writeSetting } from './storage.js';
import { $, listFindings, saying } from './ui.js';

const PREFIX = 'vex2=';
const UNCHECKED_PREFIX = 'vex1=';
const CHECK_BYTES = 8;
// A collection written in the page is a few kilobytes; a link far longer
// than any of them is not taken.
export const MAX_LINK_CHARACTERS = 16000;
export const MAX_COLLECTION_BYTES = 64 * 1024;
// The hosted page's address that links made from the disk carry.
const ADDRESS_KEY = 'linkAddress';

export class LinkError extends Error {}

// ---- base64url, the check and compression -------------------------------

export function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Only the one spelling base64url has for bytes: the unused low bits of the
// last character must be zero (another letter there would read as the same
// bytes, a changed character taken unnoticed).
export function fromBase64Url(text) {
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
  if (toBase64Url(bytes) !== text) throw new LinkError('damaged');
  return bytes;
}

// The first CHECK_BYTES of the SHA-256 of bytes (the browser's own digest,
// which pages served over plain http from another machine do not have).
async function checkOf(bytes) {
  const subtle = globalThis.crypto && globalThis.crypto.subtle;
  if (!subtle) throw new LinkError('no-digest');
  return new Uint8Array(await subtle.digest('SHA-256', bytes)).subarray(0, CHECK_BYTES);
}

async function compress(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Inflates at most limit bytes; more is a link too long.
async function decompress(bytes, limit = MAX_COLLECTION_BYTES) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > limit) {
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

// What a checked link carries after its prefix, for bytes: the check and
// the compressed bytes, in base64url (a set of collections is carried so too).
export async function checkedPayload(bytes) {
  const packed = await compress(bytes);
  const check = await checkOf(packed);
  const payload = new Uint8Array(check.length + packed.length);
  payload.set(check, 0);
  payload.set(packed, check.length);
  return toBase64Url(payload);
}

// The bytes a checked payload carries, inflated to at most limit bytes;
// throws a LinkError for one too long, damaged or not matching its check.
export async function readCheckedPayload(payload, limit) {
  if (payload.length > MAX_LINK_CHARACTERS) throw new LinkError('too-long');
  const data = fromBase64Url(payload);
  if (data.length <= CHECK_BYTES) throw new LinkError('damaged');
  const packed = data.subarray(CHECK_BYTES);
  const expected = await checkOf(packed);
  for (let i = 0; i < CHECK_BYTES; i++) if (expected[i] !== data[i]) throw new LinkError('damaged');
  const bytes = await decompress(packed, limit);
  if (bytes.length === 0) throw new LinkError('damaged');
  return bytes;
}

// The link's code (what follows "#") for a collection file (its bytes).
async function codeOf(collectionBytes) {
  return PREFIX + await checkedPayload(collectionBytes);
}

// Whether a hash is one character away from a link's prefix: a link whose
// prefix was mistyped is damaged, not another address.
function nearPrefix(hash) {
  const head = hash.slice(0, PREFIX.length);
  let differences = 0;
  for (let i = 0; i < PREFIX.length; i++) if (head[i] !== PREFIX[i]) differences++;
  return head.length === PREFIX.length && differences === 1;
}

// The collection file a link's code (the address's hash without "#")
// carries: {bytes, checked}, or null when the hash is no link. Throws a
// LinkError ('damaged', 'too-long', 'no-digest') for a link it refuses.
export async function readLinkCode(hash) {
  const checked = hash.startsWith(PREFIX);
  if (!checked && !hash.startsWith(UNCHECKED_PREFIX)) {
    if (nearPrefix(hash)) throw new LinkError('damaged');
    return null;
  }
  const payload = hash.slice(PREFIX.length);
  if (checked) return { bytes: await readCheckedPayload(payload, MAX_COLLECTION_BYTES), checked };
  if (payload.length > MAX_LINK_CHARACTERS) throw new LinkError('too-long');
  const bytes = await decompress(fromBase64Url(payload));
  if (bytes.length === 0) throw new LinkError('damaged');
  return { bytes, checked };
}

// The address links are made on: this page's, or, for the page opened from
// the disk, the hosted page's address the teacher set ('' when none is set).
export function linkAddress() {
  if (window.location.protocol !== 'file:') return window.location.origin + window.location.pathname;
  return readSetting(ADDRESS_KEY) || '';
}

// A hosted page's address as the teacher typed it (http or https, without
// a hash), or null when it is none.
function hostedAddress(text) {
  let url;
  try {
    url = new URL(text.trim());
  } catch (err) {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  return url.origin + url.pathname;
}

// ---- making a link ------------------------------------------------------

let linkShown = null;  // {bytes, title} of the link the dialog shows

// Shows the link of a collection file (its bytes) with its QR code; from
// the disk without a hosted address, the link's code and how to open it.
export async function showLink(collectionBytes, title) {
  const dialog = $('share');
  const status = $('share-status');
  linkShown = { bytes: collectionBytes, title };
  status.textContent = '';
  $('share-link').value = '';
  $('share-qr').hidden = true;
  $('share-how').hidden = true;
  $('share-address-row').hidden = window.location.protocol !== 'file:';
  $('share-address').value = readSetting(ADDRESS_KEY) || '';
  let code;
  try {
    code = await codeOf(collectionBytes);
  } catch (err) {
    if (!(err instanceof LinkError)) throw err;
    $('share-about').textContent = 'この ページでは リンクを つくれません (https の ページか、この パソコンの kesimo.html で つくって ください)。';
    if (!dialog.open) dialog.showModal();
    $('share-close').focus();
    return '';
  }
  const address = linkAddress();
  const link = address ? address + '#' + code : code;
  $('share-link-label').textContent = address ? 'リンク' : 'リンクの コード';
  if (link.length > MAX_LINK_CHARACTERS) {
    $('share-about').textContent = '「' + title + '」は ながすぎて リンクに できません。ファイルで わたして ください。';
  } else {
    $('share-link').value = link;
    if (address) {
      $('share-about').textContent = '「' + title + '」の リンク (' + link.length + ' もじ)。クラスの けいじばんに はったり、QR コードを よみとって もらったり できます。';
      try {
        drawQrCode($('share-qr'), link);
        $('share-qr').hidden = false;
      } catch (err) {
        status.textContent = 'ながすぎて QR コードに できません。リンクを はって ください。';
      }
    } else {
      $('share-about').textContent = '「' + title + '」の リンクの コード (' + link.length + ' もじ)。この ページは この パソコンの ファイルなので、その アドレスは ほかの パソコンでは ひらけません。';
      $('share-how').textContent = 'もらう ひとは じぶんの kesimo.html を ブラウザで ひらき、アドレスの おわりに 「#」と この コードを つけて ひらきます。' +
        'ホームページに おいた KESIMO の アドレスを したに いれると、そこで ひらく リンクと QR コードに なります。';
      $('share-how').hidden = false;
    }
  }
  if (!dialog.open) dialog.showModal();
  $('share-link').focus();
  $('share-link').select();
  return link;
}

// The hosted page's address, set once for links made from the disk.
async function setAddress() {
  const address = hostedAddress($('share-address').value);
  if (address === null) {
    $('share-status').textContent = 'https:// か http:// で はじまる アドレスを いれて ください。';
    return;
  }
  if (!writeSetting(ADDRESS_KEY, address)) {
    $('share-status').textContent = 'この ブラウザには アドレスを のこせません。';
    return;
  }
  if (linkShown) await showLink(linkShown.bytes, linkShown.title);
  $('share-status').textContent = 'アドレスを きめました: ' + address;
}

// ---- opening a link ------------------------------------------------------

function linkHash() {
  return window.location.hash.replace(/^#/, '');
}

export function forgetLink() {
  const url = new URL(window.location.href);
  url.hash = '';
  window.history.replaceState(null, '', url.href.replace(/#$/, ''));
}

export const FAILURE_TEXT = {
  damaged: 'この リンクは こわれています。もういちど もらって ください。',
  'too-long': 'この リンクは ながすぎます。もんだいの ファイルで もらって ください。',
  'no-digest': 'この ページでは リンクが こわれて いないか たしかめられません。https の ページか、この パソコンの kesimo.html で ひらいて ください。',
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
let opening = false;  // a link is being read (one at a time)

// What the page makes of an address's hash: {kind: 'none'} (no link),
// {kind: 'refused', reason, findings} or {kind: 'offer', bytes, checked,
// collection} (the module's reading of it).
export async function linkOffer(hash) {
  let link;
  try {
    link = await readLinkCode(hash);
  } catch (err) {
    return { kind: 'refused', reason: err instanceof LinkError ? err.message : 'damaged', findings: [] };
  }
  if (link === null) return { kind: 'none' };
  const collection = session.api.readCollection(link.bytes);
  if (!collection.ok) return { kind: 'refused', reason: 'check', findings: collection.findings };
  return { kind: 'offer', bytes: link.bytes, checked: link.checked, collection };
}

export async function openLink() {
  const hash = linkHash();
  if (hash === '' || opening) return;
  offered = null;
  let link;
  opening = true;
  try {
    link = await linkOffer(hash);
  } finally {
    opening = false;
  }
  if (link.kind === 'none') return;
  if (link.kind === 'refused') { refuse(link.reason, link.findings); return; }
  const collection = link.collection;
  offered = { bytes: link.bytes, title: collection.title };
  openDialog();
  const first = collection.records.find((record) => record.answer !== 0) || collection.records[0];
  $('shared-about').textContent = 'だいめい: ' + collection.title + '　さくしゃ: ' + (collection.author || 'なし') +
    '　さいしょの もんだい: ' + first.lines[0];
  const preview = $('shared-preview');
  drawScreenPart(preview, session.api.previewQuestion(first.lines, session.args), 3, 13);
  preview.hidden = false;
  const notes = [];
  if (!link.checked) notes.push('この リンクは まえの かたちで、こわれて いないか たしかめられません。だいめいと もんだいが せんせいの ものか よく みて ください。');
  const own = session.api.ownName(link.bytes, collection.title);
  if (own.already) notes.push('この もんだいは もう 「' + own.already + '」として じぶんの もんだいに あります。はい で それで あそびます。');
  $('shared-status').textContent = notes.join(' ');
  $('shared-ask').hidden = false;
  $('shared-yes').hidden = false;
  $('shared-no').textContent = 'いいえ';
  $('shared-yes').focus();
}

// Stores the offered collection in the own genre as an upload is stored
// (nothing new when an own collection holds it already), makes it the one
// in use, and starts the game with it.
async function acceptOffer() {
  if (!offered) return;
  const stored = session.api.storeCollection(offered.bytes, offered.title);
  const taken = stored.ok ? session.api.takeOwnCollection(stored.name) : stored;
  if (!taken.ok) {
    $('shared-status').textContent = !stored.ok && stored.namesUsedUp
      ? 'じぶんの もんだいの なまえが もう ありません。つかわない もんだいを けして ください。'
      : stored.ok ? 'この もんだいで あそべません。' : FAILURE_TEXT.check;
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
  $('shared').addEventListener('close', () => { offered = null; if (linkHash() !== '') forgetLink(); });
  $('share-address-set').addEventListener('click', saying($('share-status'), setAddress));
  window.addEventListener('hashchange', () => { if (session.api) openLink(); });
}
