// The page's argument whitelist, the assembly's output and the local server's answers, without
// a browser.  node --test tools_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const { cutboardArguments } = createRequire(import.meta.url)(path.join(repo, 'web', 'query.js'));

test('only whitelisted query switches reach the game, each in its one form', () => {
  const cases = [
    ['', []],
    ['?autoplay=1', ['--autoplay']],
    ['?autoplay=sloppy', ['--autoplay=sloppy']],
    ['?autoplay=yes', []],
    ['?mute=1&debug=1', ['--mute', '--debug']],
    ['?mute=0&debug=true', []],
    ['?seed=42', ['--seed', '42']],
    ['?seed=-1', []],
    ['?seed=12abc', []],
    ['?seed=', []],
    ['?seed=1%20--data%20/etc', []],
    ['?seed=123456789012345678901', []],
    ['?data=/etc&script=x&--headless=1', []],
    ['?autoplay=1&seed=7&mute=1', ['--autoplay', '--mute', '--seed', '7']],
  ];
  for (const [search, expected] of cases) assert.deepEqual(cutboardArguments(search), expected, search);
});

function makeGame(dir, jsText = 'var x = 1;\n') {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'cutboard.js'), jsText);
  fs.writeFileSync(path.join(dir, 'cutboard.wasm'), crypto.randomBytes(70000));
  // Compressible, as real game data is, so gzip has something to do.
  fs.writeFileSync(path.join(dir, 'cutboard.data'), Buffer.alloc(200000, 'cutboard level data '));
}

function assemble(dir) {
  return spawnSync('python3', [path.join(repo, 'scripts', 'assemble-web.py'), dir], { encoding: 'utf8' });
}

function sha256(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

function workerBuild(dir) {
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const match = /^const BUILD = (\{.*\});$/m.exec(text);
  assert.ok(match, 'sw.js carries the build list');
  return JSON.parse(match[1]);
}

test('assembly refuses a directory without the linked game and names what is missing', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cutboard-assemble-'));
  fs.writeFileSync(path.join(dir, 'cutboard.js'), 'x');
  fs.writeFileSync(path.join(dir, 'cutboard.data'), '');
  const run = assemble(dir);
  assert.equal(run.status, 1);
  assert.match(run.stderr, /missing cutboard\.wasm/);
  assert.match(run.stderr, /empty cutboard\.data/);
  assert.ok(!fs.existsSync(path.join(dir, 'index.html')), 'nothing is laid out beside a broken build');
  const absent = assemble(path.join(dir, 'nowhere'));
  assert.equal(absent.status, 1);
  assert.match(absent.stderr, /no such directory/);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('assembly lists every file with size and hash, and the worker caches exactly that list', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cutboard-assemble-'));
  makeGame(dir);
  fs.mkdirSync(path.join(dir, 'CMakeFiles'));
  fs.writeFileSync(path.join(dir, 'CMakeFiles', 'x.o'), 'object');
  const run = assemble(dir);
  assert.equal(run.status, 0, run.stderr);

  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'build-manifest.json'), 'utf8'));
  assert.match(manifest.version, /^[0-9a-f]{16}$/);
  const listed = manifest.files.map((f) => f.path);
  for (const name of ['cutboard.js', 'cutboard.wasm', 'cutboard.data', 'index.html', 'loader.js', 'query.js',
    'style.css', 'manifest.webmanifest', 'icons/cutboard-192.png', 'icons/cutboard-512.png', 'icons/apple-touch-icon.png']) {
    assert.ok(listed.includes(name), `${name} is listed`);
  }
  assert.ok(!listed.some((p) => p.startsWith('CMakeFiles')), 'build-system files are not part of the page');
  assert.ok(!listed.includes('sw.js') && !listed.includes('build-manifest.json'));
  for (const f of manifest.files) {
    assert.equal(f.size, fs.statSync(path.join(dir, f.path)).size, f.path);
    assert.equal(f.sha256, sha256(path.join(dir, f.path)), f.path);
  }

  const build = workerBuild(dir);
  assert.equal(build.version, manifest.version);
  const cached = build.files.map((f) => f.path).sort();
  assert.deepEqual(cached, [...listed, 'build-manifest.json'].sort());
  const own = build.files.find((f) => f.path === 'build-manifest.json');
  assert.equal(own.sha256, sha256(path.join(dir, 'build-manifest.json')));

  assert.deepEqual(pngSize(path.join(dir, 'icons', 'cutboard-192.png')), [192, 192]);
  assert.deepEqual(pngSize(path.join(dir, 'icons', 'cutboard-512.png')), [512, 512]);
  assert.deepEqual(pngSize(path.join(dir, 'icons', 'apple-touch-icon.png')), [180, 180]);
  const webManifest = JSON.parse(fs.readFileSync(path.join(dir, 'manifest.webmanifest'), 'utf8'));
  for (const icon of webManifest.icons) {
    const [w, h] = pngSize(path.join(dir, icon.src));
    assert.equal(`${w}x${h}`, icon.sizes, icon.src);
  }

  // Same files, same version; one changed byte of the game, a new version and a new worker.
  assert.equal(assemble(dir).status, 0);
  assert.equal(workerBuild(dir).version, manifest.version);
  fs.writeFileSync(path.join(dir, 'cutboard.js'), 'var x = 2;\n');
  assert.equal(assemble(dir).status, 0);
  assert.notEqual(workerBuild(dir).version, manifest.version);
  fs.rmSync(dir, { recursive: true, force: true });
});

function startServer(dir) {
  const server = spawn('python3', [path.join(repo, 'scripts', 'serve-web.py'), '--port', '0', '--dir', dir, '--quiet'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /http:\/\/(127\.0\.0\.1):(\d+)\//.exec(out);
      if (match) resolve({ server, host: match[1], port: Number(match[2]) });
    });
    server.on('exit', (code) => reject(new Error('serve-web.py exited ' + code)));
  });
}

function get(port, urlPath, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: urlPath, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the server answers with the types, caching and compression a browser needs', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cutboard-serve-'));
  makeGame(dir);
  assert.equal(assemble(dir).status, 0);
  const { server, host, port } = await startServer(dir);
  try {
    assert.equal(host, '127.0.0.1');
    const types = {
      '/cutboard.wasm': 'application/wasm',
      '/manifest.webmanifest': 'application/manifest+json',
      '/sw.js': 'text/javascript',
      '/loader.js': 'text/javascript',
      '/index.html': 'text/html',
      '/': 'text/html',
      '/build-manifest.json': 'application/json',
      '/icons/cutboard-192.png': 'image/png',
    };
    for (const [urlPath, type] of Object.entries(types)) {
      const res = await get(port, urlPath);
      assert.equal(res.status, 200, urlPath);
      assert.ok(res.headers['content-type'].startsWith(type), `${urlPath}: ${res.headers['content-type']}`);
      assert.equal(res.headers['cache-control'], 'no-cache', urlPath);
    }

    const plain = await get(port, '/cutboard.data');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(Number(plain.headers['content-length']), fs.statSync(path.join(dir, 'cutboard.data')).size);
    const zipped = await get(port, '/cutboard.data', { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(zipped.headers['content-encoding'], 'gzip');
    assert.equal(Number(zipped.headers['content-length']), zipped.body.length);
    assert.ok(zipped.body.length < plain.body.length / 10, 'the data is sent compressed');
    assert.deepEqual(zlib.gunzipSync(zipped.body), fs.readFileSync(path.join(dir, 'cutboard.data')));
    const png = await get(port, '/icons/cutboard-512.png', { 'Accept-Encoding': 'gzip' });
    assert.equal(png.headers['content-encoding'], undefined, 'PNG is not compressed twice');

    const revalidated = await get(port, '/cutboard.data', {
      'Accept-Encoding': 'gzip', 'If-Modified-Since': zipped.headers['last-modified'],
    });
    assert.equal(revalidated.status, 304);

    assert.equal((await get(port, '/icons/')).status, 404, 'no directory listings');
    assert.equal((await get(port, '/../../etc/passwd')).status, 404);
    assert.equal((await get(port, '/%2e%2e/%2e%2e/etc/passwd')).status, 404);
  } finally {
    server.kill('SIGINT');
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
