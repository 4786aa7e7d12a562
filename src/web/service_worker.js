// The page's service worker: keeps the page and the element for offline use. The page is
// one file, so a copy in the cache is all it needs; the network is asked first, so a new
// build is picked up whenever the server can be reached.
const kCache = 'diskette-intro-v1';
const kPage = 'intro.html';
// The element's module, kept too where the server has it.
const kElement = 'intro.js';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.add(kPage).then(() => cache.add(kElement).catch(() => {})))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok && new URL(event.request.url).origin === location.origin) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, { ignoreSearch: true })));
});
