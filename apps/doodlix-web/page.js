// The page around the program: it loads the program with its progress shown, says in words why
// it cannot run when it cannot, starts it on the visitor's one gesture (full screen where the
// browser allows, sound allowed), and shows the end. Query: ?c opens the configure window;
// ?trace keeps the program's trace in window.doodlixPage.trace, ?record the visit's record in
// window.doodlixPage.record (offered as a download at the end).
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const start = $('start');
  const status = $('status');
  const progress = $('progress');
  const go = $('go');
  const here = $('here');
  const controls = $('controls');

  // What the tests and the curious can read: the trace records (JSON lines, as DOODLIX_TRACE
  // writes them), the record, how far loading got, and whether the program has failed or ended.
  const page = {
    trace: params.has('trace') ? [] : null,
    get record() { return params.has('record') && window.Module.doodlixHost ? Module.doodlixHost.record() : null; },
    loaded: 0,
    ready: false,
    startedMs: 0,
    failure: '',
    ended: false,
    error: '',
  };
  window.doodlixPage = page;
  start.hidden = false;

  // ---- Failing, in words

  function fail(kind, html) {
    if (page.failure) return;
    page.failure = kind;
    start.hidden = true;
    $('ended').hidden = true;
    $('failed-why').innerHTML = html;
    $('failed').hidden = false;
  }
  const kFromFile = 'This page was opened from a file, and browsers do not let such a page load its ' +
    'program. Open it through a web server, e.g. <code>tools/run --web</code>.';
  const kNoWasm = 'This browser cannot run WebAssembly, or has it turned off: the program is made of it.';
  const kPolicy = 'The page\'s Content-Security-Policy forbids WebAssembly: its <code>script-src</code> ' +
    'needs <code>\'wasm-unsafe-eval\'</code>.';
  const kMemory = 'There is not enough memory for the program. Closing other tabs may help.';
  const missing = (file, why) => `The program file <code>${file}</code> could not be loaded: ${why}. ` +
    'The page must be served with all its files (<code>tools/build-web</code> makes them).';

  // A policy that forbids WebAssembly says so as an event, as well as in its error's words.
  let forbidden = false;
  document.addEventListener('securitypolicyviolation', (e) => {
    if (/eval/.test(e.blockedURI) || /wasm/.test(e.blockedURI)) {
      forbidden = true;
      fail('policy', kPolicy);
    }
  });
  function failedToStart(reason) {
    const text = String(reason && reason.message || reason);
    if (forbidden || /Content.Security|CSP|unsafe-eval|wasm-eval/i.test(text)) fail('policy', kPolicy);
    else if (reason instanceof RangeError || /out of memory|allocat/i.test(text)) fail('memory', kMemory);
    else fail('program', `The program could not start: ${text.replace(/[<&]/g, (c) => `&#${c.charCodeAt(0)};`)}`);
  }

  if (window.location.protocol === 'file:') {
    fail('file', kFromFile);
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('no-wasm', kNoWasm);
    return;
  }

  // ---- Loading, with progress

  function show(bytes, total) {
    page.loaded = bytes;
    const kb = (n) => Math.round(n / 1024);
    status.textContent = total ? `Loading the program: ${kb(bytes)} of ${kb(total)} KB` : `Loading the program: ${kb(bytes)} KB`;
    if (total) {
      progress.max = total;
      progress.value = bytes;
    }
  }
  // The program's bytes, counted as they come. A compressed answer's length is not the length
  // read, so its progress shows the bytes alone.
  const wasm = fetch('doodlix.wasm', { credentials: 'same-origin' }).then(async (response) => {
    if (!response.ok) throw { file: 'doodlix.wasm', why: `the server answered ${response.status} ${response.statusText}`.trim() };
    const length = Number(response.headers.get('Content-Length')) || 0;
    const total = response.headers.get('Content-Encoding') ? 0 : length;
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    show(0, total);
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      show(got, total);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }, () => { throw { file: 'doodlix.wasm', why: 'the connection failed or was refused' }; });
  wasm.catch((e) => { if (e && e.file) fail('missing', missing(e.file, e.why)); });

  function ready() {
    page.ready = true;
    status.textContent = params.has('c') ? 'Ready: the configure window opens with sound.'
      : 'Ready: the saver starts with sound.';
    progress.hidden = true;
    go.textContent = params.has('c') ? 'Open the configure window' : 'Start the screen saver';
    here.textContent = 'In this window';
    controls.hidden = false;
    $('hint').hidden = params.has('c');
    go.focus();
  }

  window.Module = {
    canvas: canvas,
    doodlixCommandLine: params.has('c') ? '/c' : '',
    doodlixTrace: page.trace,
    doodlixRecord: params.has('record'),
    doodlixSounds: { 'TADA.WAV': 'TADA.WAV' },
    instantiateWasm(imports, receive) {
      wasm.then((bytes) => WebAssembly.instantiate(bytes, imports).then((r) => receive(r.instance), failedToStart), () => {});
      return {};
    },
    onRuntimeInitialized: ready,
    onAbort: (what) => failedToStart(what),
    onDoodlixEnded: ended,
  };

  // ---- The one gesture: full screen where the browser allows, sound, and the program

  function begin(fullScreen) {
    if (controls.hidden) return;
    controls.hidden = true;
    page.startedMs = performance.now();
    // Within the gesture: sound is allowed from here on, and full screen is asked for.
    Module.doodlixHost.unlock();
    let screen = Promise.resolve();
    const root = document.documentElement;
    if (fullScreen && document.fullscreenEnabled && root.requestFullscreen) {
      const asked = root.requestFullscreen({ navigationUI: 'hide' }).then(() => {
        // In full screen the page may also hold the keys the browser keeps for itself otherwise
        // (Ctrl+Shift+Q, Ctrl+Shift+W), where the browser offers it.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      }, () => {});
      // A browser that never answers does not keep the saver from starting.
      screen = Promise.race([asked, new Promise((resolve) => setTimeout(resolve, 2000))]);
    }
    // The program starts on the page's final size, so that its first screen is the one shown.
    screen.then(() => {
      start.hidden = true;
      canvas.focus();
      Module.doodlixHost.start();
    });
  }
  go.addEventListener('click', () => begin(true));
  here.addEventListener('click', () => begin(false));

  // ---- The end

  function ended(error) {
    page.ended = true;
    page.error = error;
    if (error) {
      const line = $('ended-error');
      line.textContent = 'It stopped: ' + error;
      line.hidden = false;
    }
    if (params.has('record')) {
      $('save').href = URL.createObjectURL(new Blob([page.record], { type: 'text/plain' }));
      $('saved').hidden = false;
    }
    $('ended').hidden = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    $('again').focus();
  }
  $('again').addEventListener('click', () => window.location.reload());

  // The program itself, after the settings above; a file that does not come is said in words.
  const script = document.createElement('script');
  script.src = 'doodlix.js';
  script.onerror = () => fail('missing', missing('doodlix.js', 'it did not come'));
  document.body.appendChild(script);
})();
