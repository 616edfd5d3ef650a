// The offline copy of the page: every file of the build, cached under the
// build's content hash. A new build's worker caches its own files next to the
// old ones and waits (as service workers do) until no page of the old build
// is open; then it takes over and drops the old cache. A page is always
// served from one build's files.
'use strict';
const BUILD = '@BUILD_HASH@';
const FILES = @BUILD_FILES@;
const CACHE = 'kesimo-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((key) => key.startsWith('kesimo-') && key !== CACHE).map((key) => caches.delete(key)))));
});

// A build's file comes from its cache, and so does index.html for the
// folder's own address; anything else (kesimo.html, the page in one file,
// is no part of the offline copy) goes to the server.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const folder = request.mode === 'navigate' && url.pathname === new URL(self.registration.scope).pathname;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(request, { ignoreSearch: true }) || (folder ? await cache.match('index.html') : undefined);
    return hit || fetch(request);
  }));
});
