'use strict';
// Fetches the game's code and data with visible progress, hands the bytes to the module and
// frames it: fatal messages, notices, the sound unlock at the first gesture, and the offline
// worker.
(function () {
  const byId = (id) => document.getElementById(id);
  const loading = byId('loading');
  const fill = byId('loading-fill');
  const caption = byId('loading-caption');
  const bytesLine = byId('loading-bytes');
  const fileList = byId('loading-files');
  const failure = byId('loading-failure');
  const reason = byId('loading-reason');

  // What each download is called on the loading screen.
  const DOWNLOADS = [
    { name: 'cutboard.wasm', label: 'Game' },
    { name: 'cutboard.data', label: 'Levels, art and sound' },
    { name: 'cutboard.js', label: 'Start-up' },
  ];

  let gameStarted = false;
  let fatalShown = false;
  let gameScriptUrl = null;

  // ---- Messages over the canvas -------------------------------------------------------

  function showFatal(message) {
    const text = String(message || 'Unknown error').trim();
    console.error('[cutboard] fatal: ' + text);
    if (fatalShown) return;
    fatalShown = true;
    byId('fatal-message').textContent = text;
    byId('fatal').hidden = false;
  }

  function showNotice(message) {
    const text = String(message || '').trim();
    if (!text) return;
    console.warn('[cutboard] notice: ' + text);
    byId('notice-message').textContent = text;
    byId('notice').hidden = false;
  }

  byId('fatal-reload').addEventListener('click', () => location.reload());
  byId('notice-close').addEventListener('click', () => { byId('notice').hidden = true; });

  // Errors that come from the game's own code once it runs are fatal; errors of other scripts
  // (extensions, say) are not the game's and are left to the console.
  function fromGame(filename) {
    return gameStarted && (!filename || filename === gameScriptUrl || /cutboard\.(js|wasm)/.test(filename));
  }
  window.addEventListener('error', (event) => {
    if (!fromGame(event.filename)) return;
    const where = event.filename ? ' (' + event.filename.replace(/^blob:[^ ]*/, 'cutboard.js') + ':' + event.lineno + ')' : '';
    showFatal((event.error && event.error.message) || event.message + where);
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (!gameStarted) return;
    const r = event.reason;
    showFatal((r && (r.message || r.toString())) || 'An operation of the game failed');
  });

  // ---- No page gestures in the way of the game ----------------------------------------

  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('gesturestart', (event) => event.preventDefault());
  document.addEventListener('wheel', (event) => { if (event.ctrlKey) event.preventDefault(); }, { passive: false });
  document.addEventListener('dblclick', (event) => event.preventDefault());

  // ---- Sound after the first gesture --------------------------------------------------

  // Browsers start an AudioContext suspended until the player touches the page. Every context
  // the page makes is remembered so the first gesture can resume it; one that has run once is
  // the game's to pause and resume from then on.
  const waitingContexts = new Set();
  const allContexts = [];
  // For the browser test: the state of every context the page made.
  window.cutboardAudioStates = () => allContexts.map((context) => context.state);
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    window[name] = new Proxy(Original, {
      construct(target, args, newTarget) {
        const context = Reflect.construct(target, args, newTarget);
        allContexts.push(context);
        if (context.state !== 'running') {
          waitingContexts.add(context);
          context.addEventListener('statechange', () => {
            if (context.state === 'running' || context.state === 'closed') waitingContexts.delete(context);
          });
        }
        return context;
      },
    });
  }
  function resumeAudio() {
    for (const context of waitingContexts) {
      const resumed = context.resume();
      if (resumed && resumed.catch) resumed.catch(() => {});
    }
  }
  for (const type of ['touchend', 'pointerup', 'keydown', 'click']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }

  // ---- Progress ------------------------------------------------------------------------

  function amount(n) {
    if (n < 1048576) return Math.ceil(n / 1024) + ' KB';
    return (n / 1048576).toFixed(n < 10485760 ? 1 : 0) + ' MB';
  }

  function drawProgress(state) {
    let received = 0;
    let total = 0;
    fileList.textContent = '';
    for (const file of state) {
      received += file.received;
      total += Math.max(file.total, file.received);
      const item = document.createElement('li');
      item.textContent = file.label + ' ' + amount(file.received) + ' / ' + amount(file.total);
      fileList.appendChild(item);
    }
    const fraction = total > 0 ? Math.min(received / total, 1) : 0;
    fill.style.setProperty('--filled', (fraction * 100).toFixed(1) + '%');
    loading.setAttribute('aria-valuenow', String(Math.round(fraction * 100)));
    bytesLine.textContent = amount(received) + ' of ' + amount(total);
    // The browser test reads this to see that the bar moved with the bytes.
    window.cutboardLoadProgress.push({ t: Math.round(performance.now()), received, total });
  }

  // ---- Downloads -------------------------------------------------------------------------

  // Sizes and the build's version come from the list the build writes beside the files: it
  // gives the true totals even where the body is compressed on the way or comes from the
  // offline cache without a length.
  async function fetchBuildManifest() {
    const response = await fetch('build-manifest.json', { cache: 'no-cache' });
    if (!response.ok) throw new Error('build-manifest.json: HTTP ' + response.status + ' ' + response.statusText);
    return response.json();
  }

  async function download(file, version, signal, onProgress) {
    // The version in the address keeps an HTTP cache from handing out a file of an older build.
    const url = file.name + '?v=' + encodeURIComponent(version);
    let response;
    try {
      response = await fetch(url, { signal });
    } catch (error) {
      throw new Error(file.name + ': the network is unreachable (' + error.message + ')');
    }
    if (!response.ok) throw new Error(file.name + ': HTTP ' + response.status + ' ' + response.statusText);
    if (!file.total) {
      const length = Number(response.headers.get('Content-Length'));
      if (!response.headers.get('Content-Encoding') && length > 0) file.total = length;
    }
    if (!response.body || !response.body.getReader) {
      const whole = new Uint8Array(await response.arrayBuffer());
      file.received = whole.length;
      onProgress();
      return whole;
    }
    // With the size known the bytes go straight into one buffer: a phone never holds the data
    // twice over.
    const reader = response.body.getReader();
    let bytes = file.total ? new Uint8Array(file.total) : null;
    const chunks = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (bytes && file.received + value.length <= bytes.length) bytes.set(value, file.received);
      else {
        if (bytes) { chunks.push(bytes.subarray(0, file.received)); bytes = null; }
        chunks.push(value);
      }
      file.received += value.length;
      onProgress();
    }
    if (file.total && file.received !== file.total) {
      throw new Error(file.name + ': the download ended after ' + file.received + ' of ' + file.total + ' bytes');
    }
    if (bytes) return bytes;
    bytes = new Uint8Array(file.received);
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    return bytes;
  }

  async function downloadAll() {
    const manifest = await fetchBuildManifest();
    const sizes = new Map((manifest.files || []).map((f) => [f.path, f.size]));
    const state = DOWNLOADS.map((d) => ({ name: d.name, label: d.label, received: 0, total: sizes.get(d.name) || 0 }));
    drawProgress(state);
    let scheduled = false;
    const onProgress = () => {
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(() => { scheduled = false; drawProgress(state); });
    };
    // One failed file stops the others: a retry starts them afresh and they should not share
    // the line with downloads nobody waits for.
    const attempt = new AbortController();
    try {
      const [wasm, data, script] = await Promise.all(
        state.map((file) => download(file, manifest.version, attempt.signal, onProgress)));
      drawProgress(state);
      return { wasm, data, script };
    } catch (error) {
      attempt.abort();
      throw error;
    }
  }

  // ---- The module --------------------------------------------------------------------------

  function startGame(files) {
    const here = new URL('.', location.href);
    window.Module = {
      canvas: byId('canvas'),
      arguments: window.cutboardArguments(location.search),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      wasmBinary: files.wasm.buffer,
      locateFile: (path) => new URL(path, here).href,
      getPreloadedPackage: (name) => {
        if (!/(^|\/)cutboard\.data$/.test(name)) return null;
        const buffer = files.data.buffer;
        files.data = null;
        return buffer;
      },
      setStatus: () => {},
      cutboardFatal: showFatal,
      cutboardNotice: showNotice,
      onAbort: (what) => showFatal('The game stopped: ' + (what === undefined ? 'abort' : what)),
      // The module exports its state as a C function; this is its JavaScript face, once the
      // runtime can answer.
      onRuntimeInitialized: () => {
        const M = window.Module;
        if (typeof M.cutboardState !== 'function' && typeof M._cutboard_state === 'function') {
          M.cutboardState = () => M.UTF8ToString(M._cutboard_state());
        }
      },
    };
    caption.textContent = 'STARTING';
    gameScriptUrl = URL.createObjectURL(new Blob([files.script], { type: 'text/javascript' }));
    const script = document.createElement('script');
    script.src = gameScriptUrl;
    script.onerror = () => showFatal('cutboard.js could not be run');
    gameStarted = true;
    document.body.appendChild(script);
    waitForFirstFrame();
  }

  // The loading screen stays until the game has drawn, so there is never a blank canvas between.
  function waitForFirstFrame() {
    const check = () => {
      if (fatalShown) return;
      let frames = 0;
      try {
        if (typeof Module.cutboardState === 'function') frames = JSON.parse(Module.cutboardState()).frames || 0;
      } catch (error) {
        frames = 0;
      }
      if (frames > 0) {
        loading.classList.add('done');
        setTimeout(() => { loading.hidden = true; }, 400);
        return;
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }

  async function load() {
    window.cutboardLoadProgress = [];
    failure.hidden = true;
    caption.textContent = 'LOADING';
    let files;
    try {
      files = await downloadAll();
    } catch (error) {
      console.warn('[cutboard] loading failed: ' + error.message);
      caption.textContent = 'COULD NOT LOAD';
      reason.textContent = error.message + '. Check the connection and try again.';
      failure.hidden = false;
      return;
    }
    startGame(files);
  }

  byId('loading-retry').addEventListener('click', () => load());

  // ---- Offline worker -----------------------------------------------------------------------

  // A new build's worker waits until a page starts; then it takes over before any of the game's
  // files are fetched and the page loads again from the new build, so one page never mixes the
  // files of two builds. A page already playing keeps its build until the next load.
  async function takeOverByWaitingWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const hadController = !!navigator.serviceWorker.controller;
    let changed;
    const controllerChanged = new Promise((resolve) => { changed = resolve; });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadController && !gameStarted) location.reload();
      changed();
    });
    const registration = await navigator.serviceWorker.getRegistration();
    if (hadController && registration && registration.waiting) {
      registration.waiting.postMessage('activate');
      // Should the new worker fail to start, this page goes on with the build it has.
      await Promise.race([controllerChanged, new Promise((resolve) => setTimeout(resolve, 5000))]);
    }
  }

  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('[cutboard] offline play is not available: ' + error.message);
    });
  }

  takeOverByWaitingWorker().catch(() => {}).then(() => {
    registerWorker();
    load();
  });
})();
