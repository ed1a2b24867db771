// The pages' service worker (sw.js beside them): it keeps the pages, their
// manifests and icons for use offline. Every request goes to the network
// first, so a page served anew is always the newest; the copy kept answers
// only when the network does not (a page's address parameters do not
// matter: ?heap=65536 is the same page).
'use strict';
var kCache = 'tabulon';
var kFiles = ['tabulon.html', 'tabulon-gallery.html', 'tabulon.webmanifest', 'tabulon-gallery.webmanifest',
              'tabulon-192.png', 'tabulon-512.png'];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(kCache).then(function(cache) { return cache.addAll(kFiles); })
                    .then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      var key = new URL(request.url);
      key.search = '';
      caches.open(kCache).then(function(cache) { return cache.put(key.href, copy); });
    }
    return response;
  }).catch(function() {
    return caches.match(request, { ignoreSearch: true }).then(function(kept) {
      return kept || Response.error();
    });
  }));
});
