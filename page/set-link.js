// A set of collections handed on by one link (a week's questions, say): the
// address carries after "#vexset1=" the collection files one after another,
// each after its length (4 bytes, most significant first), as a single
// link carries one file: compressed, with the link's check, in base64url
// (share.js), within the same length limits. The teacher picks own
// collections and gets the link and, where it fits, its QR code; a set too
// long for one link is said so, with how many of the chosen fit.
//
// Opening such an address lists the set's titles, each to be taken or not;
// the ones taken are stored in the own genre as an upload is (one already
// there is not stored again, a taken name gets the next free one). A damaged
// or too long link, or one with a collection that fails the check, is
// refused whole and changes nothing.
import { session } from './module.js';
import { showOwnCollections } from './panel.js';
import { saveFiles } from './play-folder.js';
import { drawQrCode } from './qr.js';
import {
  FAILURE_TEXT, LinkError, MAX_COLLECTION_BYTES, MAX_LINK_CHARACTERS,
  checkedPayload, forgetLink, linkAddress, readCheckedPayload,
} from './share.js';
import { $, listFindings, saying } from './ui.js';

const PREFIX = 'vexset1=';
const MAX_SET_COLLECTIONS = 12;
const LENGTH_BYTES = 4;

// ---- the set's bytes ------------------------------------------------------

function bundleOf(files) {
  const out = new Uint8Array(files.reduce((sum, f) => sum + LENGTH_BYTES + f.length, 0));
  const view = new DataView(out.buffer);
  let at = 0;
  for (const file of files) {
    view.setUint32(at, file.length);
    out.set(file, at + LENGTH_BYTES);
    at += LENGTH_BYTES + file.length;
  }
  return out;
}

// The collection files of a set's bytes; throws a LinkError('damaged') for
// bytes that are not such a set.
function filesOf(bundle) {
  const view = new DataView(bundle.buffer, bundle.byteOffset, bundle.byteLength);
  const files = [];
  let at = 0;
  while (at < bundle.length) {
    if (at + LENGTH_BYTES > bundle.length || files.length === MAX_SET_COLLECTIONS) throw new LinkError('damaged');
    const length = view.getUint32(at);
    at += LENGTH_BYTES;
    if (length === 0 || length > MAX_COLLECTION_BYTES || at + length > bundle.length) throw new LinkError('damaged');
    files.push(bundle.slice(at, at + length));
    at += length;
  }
  if (files.length === 0) throw new LinkError('damaged');
  return files;
}

async function linkOf(files) {
  const code = PREFIX + await checkedPayload(bundleOf(files));
  const address = linkAddress();
  return address ? address + '#' + code : code;
}

// ---- making a set link ------------------------------------------------------

function chosenNames() {
  return [...document.querySelectorAll('#set-choices input:checked')].map((box) => box.value);
}

function openMaker() {
  const list = $('set-choices');
  list.textContent = '';
  for (const entry of session.api.listOwnCollections()) {
    const item = document.createElement('li');
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = entry.name;
    label.append(box, ' ' + (entry.title ? entry.title + ' ' : '') + '(' + entry.name + ')');
    item.appendChild(label);
    list.appendChild(item);
  }
  $('set-about').textContent = list.children.length ? 'わたす もんだいを えらんで ください (' + MAX_SET_COLLECTIONS + ' こ まで)。' : 'じぶんの もんだいが まだ ありません。';
  $('set-link').value = '';
  $('set-qr').hidden = true;
  $('set-status').textContent = '';
  $('set-make').showModal();
}

// How many of files, from the first on, fit in one link.
async function howManyFit(files) {
  let fit = 0;
  while (fit < files.length && (await linkOf(files.slice(0, fit + 1))).length <= MAX_LINK_CHARACTERS) fit++;
  return fit;
}

async function makeSetLink() {
  const status = $('set-status');
  $('set-link').value = '';
  $('set-qr').hidden = true;
  status.textContent = '';
  const names = chosenNames();
  if (names.length === 0) { status.textContent = 'もんだいを えらんで ください。'; return; }
  if (names.length > MAX_SET_COLLECTIONS) { status.textContent = '1つの リンクには ' + MAX_SET_COLLECTIONS + ' こ までです。'; return; }
  const files = names.map((name) => session.api.ownCollectionBytes(name));
  if (files.some((file) => !file)) { status.textContent = 'よめない もんだいが あります。'; return; }
  let link;
  try {
    link = await linkOf(files);
  } catch (err) {
    if (!(err instanceof LinkError)) throw err;
    status.textContent = FAILURE_TEXT[err.message] || FAILURE_TEXT.damaged;
    return;
  }
  if (link.length > MAX_LINK_CHARACTERS) {
    const fit = await howManyFit(files);
    status.textContent = 'えらんだ ' + files.length + ' こは 1つの リンクに はいりません。はいるのは ' + fit + ' こ までです。えらぶ もんだいを へらして ください。';
    return;
  }
  $('set-link').value = link;
  if (!linkAddress()) {
    // The page opened from the disk: the link's code, to be put after "#"
    // on the address of the receiver's own page.
    status.textContent = files.length + ' この もんだいの リンクの コード (' + link.length + ' もじ)。もらう ひとは じぶんの kesimo.html を ひらき、アドレスの おわりに 「#」と この コードを つけて ひらきます。';
    $('set-link').select();
    return;
  }
  status.textContent = files.length + ' この もんだいの リンク (' + link.length + ' もじ)。';
  try {
    drawQrCode($('set-qr'), link);
    $('set-qr').hidden = false;
  } catch (err) {
    status.textContent += ' ながすぎて QR コードには できません。リンクを はって ください。';
  }
  $('set-link').select();
}

// ---- opening a set link -----------------------------------------------------

let offered = null;  // [{bytes, title}] of the set the dialog offers

function setHash() {
  const hash = window.location.hash.replace(/^#/, '');
  return hash.startsWith(PREFIX) ? hash.slice(PREFIX.length) : null;
}

function openOfferDialog() {
  $('set-open-about').textContent = '';
  $('set-open-status').textContent = '';
  $('set-open-findings').textContent = '';
  $('set-offers').textContent = '';
  $('set-accept').hidden = true;
  if (!$('set-open').open) $('set-open').showModal();
}

function refuseSet(kind, findings, which) {
  openOfferDialog();
  $('set-open-status').textContent = (which ? which + ' こめの もんだいが つかえません。' : '') + FAILURE_TEXT[kind];
  listFindings($('set-open-findings'), findings);
  $('set-open-close').focus();
}

export async function openSetLink() {
  const payload = setHash();
  if (payload === null) return;
  offered = null;
  let files;
  try {
    files = filesOf(await readCheckedPayload(payload, MAX_SET_COLLECTIONS * (LENGTH_BYTES + MAX_COLLECTION_BYTES)));
  } catch (err) {
    refuseSet(err instanceof LinkError ? err.message : 'damaged', []);
    return;
  }
  const set = [];
  for (let i = 0; i < files.length; i++) {
    const collection = session.api.readCollection(files[i]);
    if (!collection.ok) { refuseSet('check', collection.findings, i + 1); return; }
    set.push({ bytes: files[i], title: collection.title, author: collection.author });
  }
  offered = set;
  openOfferDialog();
  $('set-open-about').textContent = set.length + ' この もんだいが あります。いれる ものを えらんで ください。';
  set.forEach((entry, i) => {
    const item = document.createElement('li');
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = true;
    box.value = String(i);
    label.append(box, ' ' + entry.title + (entry.author ? ' (' + entry.author + ')' : ''));
    item.appendChild(label);
    $('set-offers').appendChild(item);
  });
  $('set-accept').hidden = false;
  $('set-accept').focus();
}

async function acceptSet() {
  if (!offered) return;
  const chosen = [...document.querySelectorAll('#set-offers input:checked')].map((box) => offered[Number(box.value)]);
  const said = [];
  const findings = [];
  for (const entry of chosen) {
    const answer = session.api.storeCollection(entry.bytes, entry.title);
    if (answer.ok && answer.already) said.push('「' + entry.title + '」は もう ' + answer.name + ' として あります。');
    else if (answer.ok && answer.taken) said.push('「' + entry.title + '」を ' + answer.name + ' として いれました (' + answer.taken + ' は べつの もんだいが つかって います)。');
    else if (answer.ok) said.push('「' + entry.title + '」を ' + answer.name + ' として いれました。');
    else { said.push('「' + entry.title + '」は いれられません。'); findings.push(...answer.findings); }
  }
  offered = null;
  await saveFiles();
  showOwnCollections();
  $('set-offers').textContent = '';
  $('set-accept').hidden = true;
  listFindings($('set-open-findings'), findings);
  $('set-open-status').textContent = chosen.length === 0 ? 'なにも いれませんでした。'
    : said.join(' ') + ' 問題を変える (Tab) の ジャンル「じぶんの もんだい」に あります。';
  $('set-open-close').focus();
}

export function setUpSetLink() {
  for (const id of ['set-make', 'set-open']) {
    // The keys typed in these dialogs are theirs, not the game's.
    $(id).addEventListener('keydown', (event) => event.stopPropagation());
  }
  $('set-make-open').addEventListener('click', () => openMaker());
  $('set-build').addEventListener('click', saying($('set-status'), makeSetLink));
  $('set-copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('set-link').value);
      $('set-status').textContent = 'リンクを コピーしました。';
    } catch (err) {
      $('set-link').select();
      $('set-status').textContent = 'コピー できません。リンクを えらんで コピーして ください。';
    }
  });
  $('set-close').addEventListener('click', () => $('set-make').close());
  $('set-accept').addEventListener('click', saying($('set-open-status'), acceptSet));
  $('set-open-close').addEventListener('click', () => $('set-open').close());
  $('set-open').addEventListener('close', () => { offered = null; if (setHash() !== null) forgetLink(); });
  window.addEventListener('hashchange', () => { if (session.api) openSetLink(); });
}
