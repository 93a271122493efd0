// The page side of the web host, loaded with the program and run before it: it catches the page's
// keys, mouse and touches into one queue that the program takes from, wakes the program's wait
// when an event comes or its time is up, puts pixels on the canvas, and plays sounds. The program
// waits for the page's start (a visitor's gesture, which also allows sound); until then, and once
// it has ended, nothing is queued. The page sets Module.canvas and the doodlix* settings first
// (apps/doodlix-web/page.js).
Module.doodlixHost = (function () {
  'use strict';
  const canvas = Module.canvas;
  const context = canvas.getContext('2d', { alpha: false });
  const queue = [];
  let wake = null;
  let running = false;
  let startProgram = null;
  const started = new Promise((resolve) => { startProgram = resolve; });

  // The screen in the program's pixels: each drawn as a whole number of device pixels, the
  // nearest whole factor to the page's device pixel ratio, halves going down, never below 1 (as
  // the Windows host scales); what is left over at the right and bottom stays black.
  function scale() {
    const dpr = window.devicePixelRatio || 1;
    return Math.max(1, Math.floor((Math.round(dpr * 96) + 47) / 96));
  }
  function screenSize() {
    const dpr = window.devicePixelRatio || 1, k = scale();
    return [Math.max(1, Math.floor(Math.round(window.innerWidth * dpr) / k)),
      Math.max(1, Math.floor(Math.round(window.innerHeight * dpr) / k))];
  }
  let size = screenSize();

  const kKey = 1, kMove = 2, kDown = 3, kUp = 4, kResize = 5;
  function post(event) {
    if (!running) return;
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
    // A character from a key the browser gives no code (firefox, for a layout's AltGr keys)
    // comes as Windows' VK_PACKET, the key that stands for a typed character.
    return e.keyCode || (textOf(e) ? 0xe7 : 0);
  }
  // The characters of Windows' one-byte character set above Latin-1's first 256, at their codes
  // there (0x80 to 0x9F); a character outside the set is typed as '?', as Windows types it.
  const kAnsi = new Map(Array.from('\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d' +
    '\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178').map((c, i) =>
    [c.codePointAt(0), [0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8e,
      0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0x9b, 0x9c, 0x9e, 0x9f][i]]));
  function textOf(e) {
    const chars = Array.from(e.key);
    if (chars.length !== 1) return 0;
    const c = chars[0].codePointAt(0);
    return c < 0x100 ? c : kAnsi.get(c) || 0x3f;
  }
  function shiftOf(e) {
    // AltGr types a character: Windows reports it as Ctrl+Alt, Linux as AltGraph; either way the
    // key is the character it types, with Shift only.
    const altGr = (e.getModifierState && e.getModifierState('AltGraph')) || (e.ctrlKey && e.altKey);
    if (altGr && e.key && textOf(e) >= 0x20) return e.shiftKey ? 1 : 0;
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }

  // Sound: one AudioContext, made on the start gesture, as browsers require. A sound plays only
  // when the context runs and the program has not ended; none waits for a later gesture.
  let audio = null;
  const decoded = new Map();  // name -> Promise of AudioBuffer
  Module.doodlixSoundsPlayed = [];
  Module.doodlixSoundsSkipped = [];  // ready only once the program had ended
  Module.doodlixBeeps = 0;
  function decode(name) {
    if (!decoded.has(name)) {
      decoded.set(name, fetch(Module.doodlixSounds[name]).then((r) => r.arrayBuffer())
        .then((data) => audio.decodeAudioData(data)));
      decoded.get(name).catch(() => {});
    }
    return decoded.get(name);
  }
  function unlockAudio() {
    // A browser that refuses Web Audio costs the page its sound, nothing else.
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      audio.resume().catch(() => {});
      for (const name of Object.keys(Module.doodlixSounds || {})) decode(name);
    } catch (e) {
      audio = null;
    }
  }
  const audible = () => audio !== null && audio.state === 'running' && running;
  function playNow(name) {
    // Once the context runs (at once, after the start gesture) and only while the program does.
    Promise.all([decode(name), audio.resume()]).then(([buffer]) => {
      if (!audible()) {
        Module.doodlixSoundsSkipped.push(name);
        return;
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      Module.doodlixSoundsPlayed.push(name);
    }, () => {});
  }

  // Whether a script of the page made the event up rather than the user's keyboard, mouse or finger.
  const sent = (e) => (e.isTrusted ? 0 : 1);
  // A page point (CSS pixels) as a screen point (the program's pixels).
  function point(e) {
    const r = canvas.getBoundingClientRect();
    const f = (window.devicePixelRatio || 1) / scale();
    return [Math.floor((e.clientX - r.left) * f), Math.floor((e.clientY - r.top) * f)];
  }
  window.addEventListener('keydown', (e) => {
    if (!running) return;
    post([kKey, keyCodeOf(e), shiftOf(e), textOf(e), 0, 0, sent(e)]);
    // The program has the keyboard: no browser shortcut, focus move or scrolling on its keys.
    e.preventDefault();
  });

  // The mouse as on the desktop. A touch is the mouse too: a finger that moves more than a few
  // pixels is a swipe, whose every move is a mouse move and which clicks nothing; one that lifts
  // where it touched is a tap, a click there (two of them, the double-click rule permitting, a
  // double click).
  const kTapSlop = 10;  // CSS pixels a tapping finger may wander
  let touch = null;     // the finger being followed: {id, x, y, swiping}
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType !== 'touch') {
      post([kMove, 0, shiftOf(e), 0].concat(point(e), [sent(e)]));
      return;
    }
    if (!touch || e.pointerId !== touch.id) return;
    if (!touch.swiping && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > kTapSlop) touch.swiping = true;
    if (touch.swiping) post([kMove, 0, 0, 0].concat(point(e), [sent(e)]));
  });
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') {
      if (e.isPrimary) touch = { id: e.pointerId, x: e.clientX, y: e.clientY, swiping: false, sent: sent(e) };
      e.preventDefault();
      return;
    }
    if (e.button === 0) post([kDown, 0, shiftOf(e), 0].concat(point(e), [sent(e)]));
  });
  canvas.addEventListener('pointerup', (e) => {
    if (e.pointerType === 'touch') {
      if (touch && e.pointerId === touch.id && !touch.swiping) {
        const at = point({ clientX: touch.x, clientY: touch.y });
        const made = touch.sent | sent(e);
        post([kDown, 0, 0, 0].concat(at, [made]));
        post([kUp, 0, 0, 0].concat(at, [made]));
      }
      touch = null;
      return;
    }
    if (e.button === 0) post([kUp, 0, shiftOf(e), 0].concat(point(e), [sent(e)]));
  });
  canvas.addEventListener('pointercancel', () => { touch = null; });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // A new page size (or device pixel ratio) is a new screen; one such is enough, the last.
  window.addEventListener('resize', () => {
    const now = screenSize();
    if (now[0] === size[0] && now[1] === size[1]) return;
    size = now;
    if (queue.length && queue[queue.length - 1][0] === kResize) queue.pop();
    post([kResize, 0, 0, 0].concat(size, [0]));
  });

  // The visit's record (?record), as the program writes it: bytes, rewritten in place at its end.
  let record = new Uint8Array(0), recordLength = 0;

  Module.doodlixPuts = 0;
  return {
    // Sound, asked for within the visitor's start gesture, as browsers require.
    unlock() {
      if (!audio) unlockAudio();
    },
    // The page's start, after that gesture.
    start() {
      if (running) return;
      size = screenSize();
      running = true;
      startProgram();
    },
    started: () => started,
    now: () => performance.now(),
    epoch: () => Date.now() - performance.now(),
    width: () => size[0],
    height: () => size[1],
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
      // Shown at a whole number of device pixels a canvas pixel.
      const css = scale() / (window.devicePixelRatio || 1);
      canvas.style.width = `${w * css}px`;
      canvas.style.height = `${h * css}px`;
    },
    cursor(visible, hourglass) {
      canvas.style.cursor = !visible ? 'none' : hourglass ? 'wait' : 'default';
    },
    beep() {
      Module.doodlixBeeps++;
      if (!audible()) return;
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
      return 1;
    },
    commandLine: () => Module.doodlixCommandLine || '',
    traceWanted: () => (Module.doodlixTrace ? 1 : 0),
    trace(line) {
      Module.doodlixTrace.push(line);
    },
    recordWanted: () => (Module.doodlixRecord ? 1 : 0),
    recordPut(at, bytes, n) {
      if (at + n > record.length) {
        const grown = new Uint8Array(Math.max(2 * record.length, at + n, 4096));
        grown.set(record.subarray(0, recordLength));
        record = grown;
      }
      record.set(HEAPU8.subarray(bytes, bytes + n), at);
      recordLength = at + n;
    },
    record: () => new TextDecoder().decode(record.subarray(0, recordLength)),
    ended(error) {
      running = false;
      queue.length = 0;
      if (Module.onDoodlixEnded) Module.onDoodlixEnded(error);
    },
  };
})();
