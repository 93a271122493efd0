// The page side of the web host, loaded with the program and run before it: it catches the page's
// keys and mouse into one queue that the program takes from, wakes the program's wait when an
// event comes or its time is up, puts pixels on the canvas, and plays sounds once the page may
// (after the first gesture). The page sets Module.canvas and the doodlix* settings first
// (apps/doodlix-web/page.js).
Module.doodlixHost = (function () {
  'use strict';
  const canvas = Module.canvas;
  const context = canvas.getContext('2d', { alpha: false });
  const queue = [];
  let wake = null;
  let running = true;

  const kKey = 1, kMove = 2, kDown = 3, kUp = 4, kResize = 5;
  function post(event) {
    // One new size is enough: the program only needs the last.
    if (event[0] === kResize && queue.length && queue[queue.length - 1][0] === kResize) queue.pop();
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  // Virtual-key codes of the keys that have no letter or digit.
  const kNamedKeys = {
    Backspace: 8, Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, Pause: 19, CapsLock: 20,
    Escape: 27, ' ': 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38,
    ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, Meta: 91, ContextMenu: 93,
  };
  function keyCodeOf(e) {
    // Letters and digits by their place on the keyboard, so that Ctrl+letter keeps its letter.
    let m = /^Key([A-Z])$/.exec(e.code);
    if (m) return m[1].charCodeAt(0);
    m = /^Digit([0-9])$/.exec(e.code);
    if (m) return 48 + Number(m[1]);
    m = /^Numpad([0-9])$/.exec(e.code);
    if (m) return 96 + Number(m[1]);
    if (Object.prototype.hasOwnProperty.call(kNamedKeys, e.key)) return kNamedKeys[e.key];
    m = /^F([0-9]{1,2})$/.exec(e.key);
    if (m) return 111 + Number(m[1]);
    return e.keyCode || 0;
  }
  function shiftOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }
  function textOf(e) {
    const chars = Array.from(e.key);
    return chars.length === 1 ? chars[0].codePointAt(0) : 0;
  }

  // Sound: one AudioContext, made and resumed on the first gesture, as browsers require.
  let audio = null;
  const decoded = new Map();  // name -> Promise of AudioBuffer
  const waiting = [];         // sounds asked for before the first gesture
  Module.doodlixSoundsPlayed = [];
  Module.doodlixBeeps = 0;
  function unlockAudio() {
    if (audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    audio.resume();
    while (waiting.length) playNow(waiting.shift());
  }
  function playNow(name) {
    const url = Module.doodlixSounds[name];
    if (!decoded.has(name)) {
      decoded.set(name, fetch(url).then((r) => r.arrayBuffer()).then((data) => audio.decodeAudioData(data)));
    }
    decoded.get(name).then((buffer) => {
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      Module.doodlixSoundsPlayed.push(name);
    }, () => {});
  }

  function point(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
  }
  // Whether a script of the page made the event up rather than the user's keyboard or mouse.
  const sent = (e) => (e.isTrusted ? 0 : 1);
  window.addEventListener('keydown', (e) => {
    unlockAudio();
    if (!running) return;
    post([kKey, keyCodeOf(e), shiftOf(e), textOf(e), 0, 0, sent(e)]);
    // The program has the keyboard: no browser shortcut, focus move or scrolling on its keys.
    e.preventDefault();
  });
  window.addEventListener('pointerdown', unlockAudio);
  canvas.addEventListener('mousemove', (e) => post([kMove, 0, shiftOf(e), 0].concat(point(e), [sent(e)])));
  canvas.addEventListener('mousedown', (e) => {
    if (e.button === 0) post([kDown, 0, shiftOf(e), 0].concat(point(e), [sent(e)]));
  });
  canvas.addEventListener('mouseup', (e) => {
    if (e.button === 0) post([kUp, 0, shiftOf(e), 0].concat(point(e), [sent(e)]));
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('resize', () => post([kResize, 0, 0, 0, window.innerWidth, window.innerHeight, 0]));

  Module.doodlixPuts = 0;
  return {
    now: () => performance.now(),
    width: () => window.innerWidth,
    height: () => window.innerHeight,
    take(out) {
      const event = queue.shift();
      if (!event) return 0;
      HEAP32.set(event, out >> 2);
      return 1;
    },
    wait(ms) {
      return new Promise((resolve) => {
        if (queue.length) {
          resolve();
          return;
        }
        let timer = null;
        wake = () => {
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (ms >= 0) {
          timer = setTimeout(() => {
            wake = null;
            resolve();
          }, ms);
        }
      });
    },
    put(rgba, x, y, w, h) {
      context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x, y);
      // For the tests and the benchmark: how many puts, and when the first came.
      if (Module.doodlixPuts++ === 0) Module.doodlixFirstPutMs = performance.now();
    },
    resize(w, h) {
      canvas.width = w;
      canvas.height = h;
    },
    cursor(visible, hourglass) {
      canvas.style.cursor = !visible ? 'none' : hourglass ? 'wait' : 'default';
    },
    beep() {
      Module.doodlixBeeps++;
      if (!audio) return;
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 880;
      level.gain.value = 0.1;
      tone.connect(level).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    },
    sound(name) {
      const key = name.toUpperCase();
      if (!Module.doodlixSounds || !Module.doodlixSounds[key]) return 0;
      if (audio) playNow(key);
      else waiting.push(key);
      return 1;
    },
    commandLine: () => Module.doodlixCommandLine || '',
    traceWanted: () => (Module.doodlixTrace ? 1 : 0),
    trace(line) {
      Module.doodlixTrace.push(line);
    },
    ended(error) {
      running = false;
      if (Module.onDoodlixEnded) Module.onDoodlixEnded(error);
    },
  };
})();
