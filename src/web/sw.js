// The page's service worker: it keeps one build's files in one cache, named after the build's
// version, so the page starts offline and a new build replaces the old one whole. The build
// writes the version and the list of files (cmake/web/finish_page.py).
//
// A new version is fetched completely into its own cache before it takes over (an install
// that fails leaves the old version in place); only then are older caches removed. The page
// asks for each file with its own version (`?v=`): a page of another version than the cache
// gets its files from the network, never this cache's, so no load mixes two builds.
var VERSION = '@PAGE_VERSION@';
var FILES = @PAGE_CACHED@;
var CACHE = 'lanerush-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('lanerush-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

function fromCache(request) {
  return caches.open(CACHE).then(function (cache) { return cache.match(request, { ignoreSearch: true }); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page itself from the network while there is one, so a new build is seen on the
    // first load after it is deployed; from the cache when offline.
    event.respondWith(fetch(request).catch(function () {
      return fromCache(request).then(function (hit) { return hit || Response.error(); });
    }));
    return;
  }
  var version = url.searchParams.get('v');
  if (version && version !== VERSION) return;  // another build's page: the network serves it
  event.respondWith(fromCache(request).then(function (hit) { return hit || fetch(request); }));
});
