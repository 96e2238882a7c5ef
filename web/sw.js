'use strict';
// Offline play: every file of one build is kept in a cache named after the build's version and
// served from there. The assembly step writes the build's list into the next line; a new build
// changes this file, so the browser installs a new worker with a new cache.
const BUILD = null; // build list

const CACHE = 'cutboard-' + (BUILD ? BUILD.version : 'unassembled');
const PREFIX = 'cutboard-';

async function digest(buffer) {
  const hash = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Each file is fetched past the HTTP cache and checked against the build's list, so a server
// that has moved on to another build mid-way fails the install instead of filling the cache
// with a mix; the worker then stays with the build it had.
async function precache() {
  if (!BUILD) throw new Error('sw.js was not assembled with the build list');
  const cache = await caches.open(CACHE);
  await Promise.all(BUILD.files.map(async (file) => {
    const response = await fetch(file.path, { cache: 'reload' });
    if (!response.ok) throw new Error(file.path + ': HTTP ' + response.status);
    const body = await response.arrayBuffer();
    if (file.sha256 && (body.byteLength !== file.size || (await digest(body)) !== file.sha256)) {
      throw new Error(file.path + ': content differs from this build (size ' + body.byteLength + ', expected ' + file.size + ')');
    }
    const headers = new Headers();
    headers.set('Content-Type', response.headers.get('Content-Type') || 'application/octet-stream');
    headers.set('Content-Length', String(body.byteLength));
    await cache.put(file.path, new Response(body, { status: 200, headers }));
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
  })());
});

// The page asks a waiting worker to take over only before it has fetched any game file.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

function cachedPath(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const path = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && (path === '' || path === 'index.html')) return 'index.html';
  return path;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const path = cachedPath(request);
  if (!path) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(path);
    return hit || fetch(request);
  })());
});
