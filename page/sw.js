// The offline copy of the page: every file of the build, cached under the
// build's content hash. A new build's worker caches its own files next to the
// old ones and waits (as service workers do) until no page of the old build
// is open; then it takes over and drops the old cache. A page is always
// served from one build's files.
//
// On a first visit the page has just loaded most of these files itself: the
// worker takes the ones the page fetched itself (the module's) from the
// cache PAGE_COPIES, where the page put them (offline.js), and the others
// from the browser's HTTP cache, and keeps each copy whose content is this
// build's (FILES holds every file's SHA-256), so the first visit costs each
// file once. (Where the browser keeps no HTTP cache for the worker, as
// WebKit in private and automated sessions, or for files that a server
// marks no-cache without an ETag or a Last-Modified date, the page's
// scripts and styles still come twice.) A copy of another build, or none, is fetched from the
// server, and checked the same way: a file whose SHA-256 differs
// from the list (changed on the server, or on its way) makes the whole
// install fail, and this build's cache is dropped again: nothing unchecked
// ever runs offline, and the page stays without an offline copy (or with
// the previous build's) until the server gives this build's files.
'use strict';
const BUILD = '@BUILD_HASH@';
const FILES = @BUILD_FILES@;
const CACHE = 'kesimo-' + BUILD;
const PAGE_COPIES = 'kesimo.page-copies';

async function sha256Of(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The addresses the page itself was loaded from (with its query, or as its
// folder) stand for index.html.
async function addressesOf(file) {
  if (file !== 'index.html') return [file];
  const index = new URL('index.html', self.registration.scope).href;
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const own = pages.map((page) => page.url.split('#')[0])
    .filter((url) => url.startsWith(self.registration.scope) && (url === self.registration.scope ||
      new URL(url).pathname === new URL(index).pathname));
  return [...new Set([...own, file])];
}

async function cacheFile(cache, copies, file, sha256) {
  const handed = await copies.match(file);
  if (handed && (await sha256Of(handed.clone())) === sha256) return cache.put(file, handed);
  for (const address of await addressesOf(file)) {
    // A copy the browser cannot give is fetched afresh below.
    const copy = await fetch(address, { cache: 'force-cache' }).catch(() => null);
    if (copy && copy.ok && (await sha256Of(copy.clone())) === sha256) return cache.put(file, copy);
  }
  const fresh = await fetch(new Request(file, { cache: 'reload' }));
  if (!fresh.ok) throw new Error(file + ': HTTP ' + fresh.status);
  if ((await sha256Of(fresh.clone())) !== sha256) throw new Error(file + ': not this build\'s file (its SHA-256 differs)');
  return cache.put(file, fresh);
}

async function install() {
  const cache = await caches.open(CACHE);
  const copies = await caches.open(PAGE_COPIES);
  const results = await Promise.allSettled(FILES.map(([file, sha256]) => cacheFile(cache, copies, file, sha256)));
  await caches.delete(PAGE_COPIES);
  const failed = results.find((result) => result.status === 'rejected');
  if (failed) {
    await caches.delete(CACHE);
    throw failed.reason;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(install());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((key) => key.startsWith('kesimo-') && key !== CACHE).map((key) => caches.delete(key)))));
});

// The build's cache, opened once for all the requests of a page's start.
let opened = null;
function buildCache() {
  if (!opened) opened = caches.open(CACHE).catch((err) => { opened = null; throw err; });
  return opened;
}

// A build's file comes from its cache, and so does index.html for the
// folder's own address; anything else (kesimo.html, the page in one file,
// is no part of the offline copy) goes to the server.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const folder = request.mode === 'navigate' && url.pathname === new URL(self.registration.scope).pathname;
  event.respondWith(buildCache().then(async (cache) => {
    const hit = await (folder ? cache.match('index.html') : cache.match(request, { ignoreSearch: url.search !== '' }));
    return hit || fetch(request);
  }));
});
