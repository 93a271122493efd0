// The web page in Debian's headless chromium and firefox-esr, driven by puppeteer-core (firefox
// through WebDriver BiDi): its canvas against doodlix-sim's screenshots, its trace against the
// simulation's for the same input and its record replayed there, its start (full screen by mouse,
// keyboard and touch), keys, mouse and touch, its words for each failure, its placement and
// pixels, the sound, the end and a restart; and the server's gzip and caching.
//   node tests/web/web_tests.js SITE_DIR DOODLIX_SIM CHROMIUM FIREFOX
// Every wait is for a trace record or a page state, with a deadline. Prints "web: N passed, M failed".
// DOODLIX_WEB_TESTS_ONLY=TEXT runs the cases whose names hold TEXT; DOODLIX_WEB_BROWSERS the
// browsers named (default "chromium firefox").
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/lib/serve_web.js');

const [site, sim, chromium, firefox] = process.argv.slice(2);
// What firefox cannot be asked for here: its driver cannot turn JavaScript off, and headless it
// has no sound device, so its AudioContext never runs.
const chromiumOnly = new Set(['without JavaScript only the notice shows', 'the fanfare plays as the configure window opens',
  'the fanfare never starts after the program has ended']);
const kDeadlineMs = 60000;  // for any one wait; a loaded machine is slow, never this slow
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'doodlix-web-tests-'));
let base = '', policyBase = '', slowBase = '';

// ---- The page

async function openPage(browser, width, height, query, options = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.problems = problems;
  await page.setViewport({ width, height, deviceScaleFactor: options.dpr || 1,
    hasTouch: Boolean(options.touch), isMobile: Boolean(options.touch) });
  if (options.before) await options.before(page);
  await page.goto(`${base}/?trace${query ? '&' + query : ''}`);
  if (options.start !== false) await startPage(page);
  return page;
}

// The visitor's one gesture: a click on the control that starts it in the page's window (at the
// page's size), once the program has loaded.
async function startPage(page) {
  await page.waitForSelector('#controls:not([hidden])', { timeout: kDeadlineMs });
  await page.click('#here');
  await waitStarted(page);
}

async function waitStarted(page) {
  await page.waitForFunction(() => document.getElementById('start').hidden && window.doodlixPage.trace.length > 0,
    { timeout: kDeadlineMs });
}

// Waits until some trace record after record `from` satisfies the test (given as the source of a
// function of a parsed record); then, in the same task of the page, so that the program cannot
// move on in between, keeps the canvas's pixels as window.shot and returns the record's index and
// time and the whole trace so far.
async function waitForRecord(page, test, from = 0, shoot = false) {
  const handle = await page.waitForFunction(
    (testSource, from, shoot) => {
      const test = eval(testSource);
      const trace = window.doodlixPage.trace;
      for (let i = from; i < trace.length; ++i) {
        const record = JSON.parse(trace[i]);
        if (!test(record)) continue;
        if (shoot) {
          const c = document.getElementById('screen');
          window.shot = c.getContext('2d').getImageData(0, 0, c.width, c.height);
        }
        const kept = window.doodlixPage.record;
        return { index: i, t: record.t, trace: trace.slice(), record: kept };
      }
      return false;
    },
    { timeout: kDeadlineMs, polling: 5 },
    test, from, shoot);
  return handle.jsonValue();
}

// Compares window.shot with a PNG the test server serves; null when equal, else what differs.
async function shotDiffers(page, png) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const shot = window.shot;
    if (img.width !== shot.width || img.height !== shot.height)
      return `size ${shot.width}x${shot.height}, the simulation's ${img.width}x${img.height}`;
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const want = ctx.getImageData(0, 0, c.width, c.height).data;
    let count = 0, first = '';
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== shot.data[i] || want[i + 1] !== shot.data[i + 1] || want[i + 2] !== shot.data[i + 2]) {
        if (!count) {
          const p = i / 4;
          first = ` (first at ${p % c.width},${Math.floor(p / c.width)}: ` +
            `${shot.data.slice(i, i + 3).join(',')} for ${want.slice(i, i + 3).join(',')})`;
        }
        ++count;
      }
    }
    if (!count) return null;
    ctx.putImageData(shot, 0, 0);
    return { what: `${count} pixels differ${first}`, png: c.toDataURL('image/png') };
  }, `${base}/ref/${png}`);
}

const isRecord = (ev, fields = {}) =>
  `(r) => r.ev === ${JSON.stringify(ev)}` +
  Object.entries(fields).map(([k, v]) => ` && r[${JSON.stringify(k)}] === ${JSON.stringify(v)}`).join('');

async function pageState(page) {
  return page.evaluate(() => ({
    ended: window.doodlixPage.ended,
    error: window.doodlixPage.error,
    shown: !document.getElementById('ended').hidden,
    text: document.getElementById('ended').innerText,
    beeps: Module.doodlixBeeps,
    sounds: Module.doodlixSoundsPlayed.slice(),
  }));
}

// ---- The simulation

// Runs a scenario; returns its trace records without the scenario's own `input` records.
function runSim(name, lines) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  const scenario = path.join(dir, 'scenario.txt');
  fs.writeFileSync(scenario, lines.join('\n') + '\n');
  const trace = path.join(dir, 'trace.jsonl');
  execFileSync(sim, [scenario, '--png-dir', dir, '--trace', trace]);
  return fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
    .filter((r) => r.ev !== 'input');
}

const withoutTime = (r) => JSON.stringify(Object.assign({}, r, { t: undefined }));

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// ---- The cases

// The first full page, the about window a key opens and its countdown two seconds later, pixel for
// pixel, and (at 640 x 480) the trace record for record: the simulation gets the page's key at
// the moment the page's program got it.
async function pixelsAndTrace(browser, width, height, compareTrace) {
  const name = `pixels-${width}x${height}`;
  const page = await openPage(browser, width, height, compareTrace ? 'record' : '');
  const full = await waitForRecord(page, isRecord('timer', { name: 'tmrPause', enabled: true }), 0, true);
  await page.evaluate(() => { window.shotPage = window.shot; });
  await page.keyboard.press('KeyA');
  const key = await waitForRecord(page, '(r) => true', full.index + 1);
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }), key.index, true);
  await page.evaluate(() => { window.shotAbout = window.shot; });
  const countdown = await waitForRecord(page, isRecord('text', { control: 'txtCounter', text: '54' }),
    about.index, true);
  await page.evaluate(() => { window.shotCountdown = window.shot; });
  const last = countdown.trace.length - 1;
  const lastT = JSON.parse(countdown.trace[last]).t;
  runSim(name, [
    `screen ${width} ${height}`, 'start',
    `wait ${full.t}`, 'png page',
    `wait ${key.t - full.t}`, 'key a',
    `wait ${about.t - key.t}`, 'png about',
    `wait ${countdown.t - about.t}`, 'png countdown',
    `wait ${lastT - countdown.t}`,
  ]);
  fs.writeFileSync(path.join(work, name, 'page-trace.jsonl'), countdown.trace.join('\n') + '\n');
  const problems = [];
  for (const [shot, png] of [['shotPage', 'page'], ['shotAbout', 'about'], ['shotCountdown', 'countdown']]) {
    await page.evaluate((s) => { window.shot = window[s]; }, shot);
    const diff = await shotDiffers(page, `${name}/${png}.png`);
    if (typeof diff === 'string') {
      problems.push(`${png}: ${diff}`);
    } else if (diff) {
      // The page's picture beside the simulation's, for whoever looks into the failure.
      fs.writeFileSync(path.join(work, name, `${png}-page.png`), Buffer.from(diff.png.split(',')[1], 'base64'));
      problems.push(`${png}: ${diff.what}`);
    }
  }
  if (compareTrace) {
    // The visit's record, kept in the same moment as the trace, replayed: the page's trace record
    // for record, times included. (Against the scenario above the records could only be compared
    // without times, and a loaded machine's late wake, which makes two timers due at once, orders
    // their ticks otherwise than the scenario's exact times do.)
    const differs = replayDiffers(name, countdown.record, countdown.trace, true);
    if (differs) problems.push(differs);
  }
  expect(page.problems.length === 0, `page errors: ${page.problems.join('; ')}`);
  expect(problems.length === 0, problems.join('; '));
  await page.close();
}

// Counts the saver's stamps from record `from` on, waiting until there are `n`; fails if the saver
// ended meanwhile.
async function waitForStamps(page, from, n) {
  const r = await waitForRecord(page,
    `(() => { let n = 0; return (r) => (r.ev === 'unload' && r.form === 'frmDoodlix') || (r.ev === 'blit' && ++n === ${n}); })()`,
    from);
  expect(JSON.parse(r.trace[r.index]).ev === 'blit', 'the saver ended');
  return r;
}

async function keyRule(browser) {
  const page = await openPage(browser, 640, 480);
  let at = await waitForStamps(page, 0, 1);
  for (const k of ['ArrowLeft', 'ArrowDown', 'Shift', 'Control', 'F5']) await page.keyboard.press(k);
  at = await waitForStamps(page, at.index + 1, 3);
  await page.keyboard.press('KeyQ');
  await waitForRecord(page, isRecord('load', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.close();
}

async function mouseRule(browser) {
  const page = await openPage(browser, 640, 480);
  let at = await waitForStamps(page, 0, 1);
  await page.mouse.move(300, 200);
  at = await waitForStamps(page, at.index + 1, 3);
  // Twenty-five moves: at least nine fall in one five-second period, wherever its boundary is.
  for (let i = 1; i <= 25; ++i) await page.mouse.move(300 + 4 * i, 200 + 3 * i);
  await waitForRecord(page, isRecord('load', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.close();
}

// The about window's place on the page, from its `move` record (twips: 15 a pixel), and its client's.
function clientOrigin(trace) {
  const move = trace.map((l) => JSON.parse(l)).find((r) => r.ev === 'move' && r.form === 'frmAboutDoodlix');
  return { x: Math.round(move.left / 15) + 4, y: Math.round(move.top / 15) + 4 + 20 };
}

async function expectEnded(page, from) {
  await waitForRecord(page, isRecord('end'), from);
  await page.waitForFunction(() => window.doodlixPage.ended && !document.getElementById('ended').hidden,
    { timeout: kDeadlineMs });
  const state = await pageState(page);
  expect(/has ended/.test(state.text) && !state.error, `the page shows "${state.text}" (${state.error})`);
}

// Enter, the OK button and Ctrl+Shift+Q end the configure window's program; the page says so.
async function aboutEnds(browser, how) {
  const page = await openPage(browser, 640, 480, 'c');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }));
  if (how === 'enter') {
    await page.keyboard.press('Enter');
  } else if (how === 'ok') {
    const o = clientOrigin(about.trace);
    await page.mouse.click(o.x + 194 + 20, o.y + 181 + 12);  // cmdOk: 2910, 2715, 615 x 375 twips
  } else {
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyQ');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
  }
  await expectEnded(page, about.index + 1);
  expect(page.problems.length === 0, `page errors: ${page.problems.join('; ')}`);
  return page;
}

// After the end, "Start again" starts the program anew: the same first records, the window again.
async function restart(browser) {
  const page = await aboutEnds(browser, 'enter');
  const first = (await page.evaluate(() => window.doodlixPage.trace.slice(0, 8))).map((l) => withoutTime(JSON.parse(l)));
  await Promise.all([page.waitForNavigation({ timeout: kDeadlineMs }), page.click('#again')]);
  await startPage(page);
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }));
  const again = about.trace.slice(0, 8).map((l) => withoutTime(JSON.parse(l)));
  expect(JSON.stringify(again) === JSON.stringify(first), `the restart began ${again} instead of ${first}`);
  const state = await pageState(page);
  expect(!state.ended && !state.shown, 'the restarted page still shows the end');
  await page.keyboard.press('Enter');
  await expectEnded(page, about.index + 1);
  await page.close();
}

async function backToSaver(browser) {
  const page = await openPage(browser, 640, 480);
  const at = await waitForStamps(page, 0, 1);
  await page.keyboard.press('KeyA');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyR');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  const saver = await waitForRecord(page, isRecord('load', { form: 'frmDoodlix' }), about.index + 1);
  await waitForStamps(page, saver.index + 1, 2);
  await page.close();
}

// Ending the session: the Yes/No box, drawn as the simulation draws it, then "cannot": one beep,
// and the program goes on.
async function endSessionRefused(browser) {
  const page = await openPage(browser, 640, 480, 'c');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }));
  const puts = await page.evaluate(() => Module.doodlixPuts);
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyW');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  // The box leaves no record until it is answered: its first pixels on the canvas tell it is open.
  await page.waitForFunction((puts) => {
    if (Module.doodlixPuts === puts) return false;
    const c = document.getElementById('screen');
    window.shot = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return true;
  }, { timeout: kDeadlineMs, polling: 5 }, puts);
  await page.keyboard.press('KeyY');
  const box = await waitForRecord(page, isRecord('msgbox', { answer: 6 }), about.index + 1);
  const refused = await waitForRecord(page, isRecord('ExitWindows', { result: false }), box.index + 1);
  await waitForRecord(page, isRecord('beep'), refused.index + 1);
  // The window goes on: its cursor timer ticks again.
  await waitForRecord(page, isRecord('tick', { name: 'tmrCursor' }), refused.index + 1);
  const state = await pageState(page);
  expect(state.beeps === 1 && !state.ended, `beeps ${state.beeps}, ended ${state.ended}`);
  // The about window does not change while the box is open, so the box's moment is enough.
  runSim('exit-box', ['exit-windows refuse', 'wav present', 'start /c', `wait ${box.t}`, 'msgbox-png box',
    'answer yes', 'key ctrl+shift+w']);
  const diff = await shotDiffers(page, 'exit-box/box.png');
  expect(!diff, `the box: ${diff && (diff.what || diff)}`);
  await page.close();
}

// The configure window's fanfare plays as the window opens, the start gesture having allowed
// sound; a page whose Web Audio throws runs on without it, its keys reaching the program.
async function fanfareOnOpen(browser) {
  const page = await openPage(browser, 640, 480, 'c');
  await waitForRecord(page, isRecord('sndPlaySound', { played: true }));
  await page.waitForFunction(() => Module.doodlixSoundsPlayed.length > 0, { timeout: kDeadlineMs });
  const state = await pageState(page);
  expect(JSON.stringify(state.sounds) === '["TADA.WAV"]', `played ${state.sounds}`);
  await page.close();
}

// A fanfare whose file comes only after the program has ended is not played then.
async function noFanfareAfterEnd(browser) {
  let held = null;
  const page = await openPage(browser, 640, 480, 'c', {
    before: async (p) => {
      await p.setRequestInterception(true);
      p.on('request', (r) => {
        if (r.url().endsWith('/TADA.WAV')) held = r;
        else r.continue();
      });
    },
  });
  const asked = await waitForRecord(page, isRecord('sndPlaySound', { played: true }));
  await page.keyboard.press('Enter');
  await expectEnded(page, asked.index + 1);
  expect(held, 'the page did not ask for the fanfare');
  await held.continue();
  await page.waitForFunction(() => Module.doodlixSoundsSkipped.length > 0, { timeout: kDeadlineMs });
  const state = await pageState(page);
  expect(state.sounds.length === 0, `played after the end: ${state.sounds}`);
  await page.close();
}

async function audioThrows(browser) {
  const page = await openPage(browser, 640, 480, '', {
    before: (p) => p.evaluateOnNewDocument(() => {
      const refuse = function () { throw new Error('no audio device'); };
      window.AudioContext = refuse;
      window.webkitAudioContext = refuse;
    }),
  });
  const at = await waitForStamps(page, 0, 1);
  await page.keyboard.press('KeyA');
  await waitForRecord(page, isRecord('load', { form: 'frmAboutDoodlix' }), at.index + 1);
  expect(page.problems.length === 0, `page errors: ${page.problems.join('; ')}`);
  await page.close();
}

// A character typed with AltGr, as Windows reports it (Ctrl+Alt), ends the saver: '@' (as on a
// German keyboard's AltGr+Q), and '\u20ac' (AltGr+E), which is outside Latin-1 but in Windows' one-byte set.
async function altGr(browser, char) {
  const page = await openPage(browser, 640, 480);
  const at = await waitForStamps(page, 0, 1);
  await page.keyboard.down('Control');
  await page.keyboard.down('Alt');
  if (char === '@' || browser.kind === 'firefox') {
    await page.keyboard.press(char);
  } else {
    // chromium's keyboard in puppeteer knows only the US layout's keys: the key as a German
    // keyboard gives it, through the DevTools protocol.
    const cdp = await page.createCDPSession();
    const key = { key: char, code: 'KeyE', windowsVirtualKeyCode: 69, modifiers: 1 | 2 };
    await cdp.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyDown', text: char }, key));
    await cdp.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, key));
  }
  await page.keyboard.up('Alt');
  await page.keyboard.up('Control');
  await waitForRecord(page, isRecord('load', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.close();
}

// The way to full screen never ends the saver: a visitor's mouse path to the start control (moves
// of 10 steps) and a click, or Tab to it and Enter; the saver then stamps on.
async function fullScreen(browser, how) {
  const page = await openPage(browser, 640, 480, '', { start: false });
  await page.waitForSelector('#controls:not([hidden])', { timeout: kDeadlineMs });
  if (how === 'mouse') {
    const box = await (await page.$('#go')).boundingBox();
    await page.mouse.move(5, 5);
    await page.mouse.move(box.x / 2, box.y / 3, { steps: 10 });
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 10 });
    await page.mouse.down();
    await page.mouse.up();
  } else {
    // The control has the focus once the program has loaded; Tab and Shift+Tab go between the
    // two controls.
    let focused = await page.evaluate(() => document.activeElement.id);
    expect(focused === 'go', `the focus is on "${focused}", not the start control`);
    await page.keyboard.press('Tab');
    focused = await page.evaluate(() => document.activeElement.id);
    expect(focused === 'here', `Tab goes to "${focused}"`);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    focused = await page.evaluate(() => document.activeElement.id);
    expect(focused === 'go', `Shift+Tab goes to "${focused}", not the start control`);
    await page.keyboard.press('Enter');
  }
  await waitStarted(page);
  const full = await page.evaluate(() => Boolean(document.fullscreenElement));
  expect(full, 'the page is not full screen');
  // A mouse that keeps moving a little after the click is no burst either.
  if (how === 'mouse') await page.mouse.move(322, 245, { steps: 3 });
  await waitForStamps(page, 0, 4);
  expect(page.problems.length === 0, `page errors: ${page.problems.join('; ')}`);
  await page.close();
}

// Without JavaScript only the notice shows: no control that does nothing.
async function noScript(browser) {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(`${base}/`);
  const seen = await page.evaluate(() => Array.from(document.querySelectorAll('button, .panel, .notice'))
    .filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.className));
  expect(JSON.stringify(seen) === '["notice"]', `shown without JavaScript: ${seen}`);
  await page.close();
}

// A phone (390 x 844, touch, DPR 3): a tap on the start control, a swipe ends the saver, a double
// tap on the emblem is a double click, a tap on OK ends the program.
async function phone(browser) {
  const page = await openPage(browser, 390, 844, '', { touch: true, dpr: 3, start: false });
  await page.waitForSelector('#controls:not([hidden])', { timeout: kDeadlineMs });
  await page.tap('#go');
  await waitStarted(page);
  const at = await waitForStamps(page, 0, 2);
  await page.touchscreen.touchStart(100, 600);
  for (let i = 1; i <= 20; ++i) await page.touchscreen.touchMove(100 + 5 * i, 600 - 20 * i);
  await page.touchscreen.touchEnd();
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }), at.index + 1);
  const o = clientOrigin(about.trace);
  // A double tap on the emblem (picUfoGo: 4170, 180, 480 x 480 twips) is its double click.
  await page.touchscreen.tap(o.x + 278 + 16, o.y + 12 + 16);
  await page.touchscreen.tap(o.x + 278 + 16, o.y + 12 + 16);
  const toggled = await waitForRecord(page, isRecord('picture', { control: 'picUfoGo', image: 'picShmiley' }), about.index + 1);
  await page.touchscreen.tap(o.x + 194 + 20, o.y + 181 + 12);
  await expectEnded(page, toggled.index + 1);
  await page.close();
}

// Every failure to start is said in words, never a black page.
async function failureShown(browser, kind) {
  const page = await browser.newPage();
  let url = `${base}/`;
  if (kind === 'file') {
    url = `file://${path.resolve(site)}/index.html`;
  } else if (kind === 'no-wasm') {
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  } else if (kind === 'missing' || kind === 'refused') {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (!r.url().endsWith('/doodlix.wasm')) r.continue();
      else if (kind === 'missing') r.respond({ status: 404, contentType: 'text/plain', body: 'not found' });
      else r.abort('connectionrefused');
    });
  } else if (kind === 'policy') {
    url = `${policyBase}/`;
  } else if (kind === 'memory') {
    // What chromium says when it cannot give a new instance its memory.
    await page.evaluateOnNewDocument(() => {
      WebAssembly.instantiate = () => Promise.reject(
        new RangeError('WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance'));
    });
  }
  await page.goto(url);
  const want = { file: /tools\/run --web/, 'no-wasm': /cannot run WebAssembly/, missing: /doodlix\.wasm.*404/,
    refused: /doodlix\.wasm.*refused/, policy: /wasm-unsafe-eval/, memory: /not enough memory/ }[kind];
  await page.waitForFunction(() => !document.getElementById('failed').hidden, { timeout: kDeadlineMs });
  const seen = await page.evaluate(() => ({ text: document.getElementById('failed').innerText,
    controls: Array.from(document.querySelectorAll('button')).filter((e) => e.getClientRects().length > 0).length }));
  expect(want.test(seen.text), `the page says "${seen.text}"`);
  expect(seen.controls === 0, `${seen.controls} controls shown beside the failure`);
  await page.close();
}

// On a slow network (400 kbit/s, 150 ms) the page shows it is loading within a second, and the
// bytes as they come.
async function slowNetwork(browser) {
  const page = await browser.newPage();
  await page.goto(`${slowBase}/`, { waitUntil: 'domcontentloaded' });
  const shown = await page.waitForFunction(() => {
    const s = document.getElementById('status');
    return !document.getElementById('start').hidden && /Loading/.test(s.innerText) && performance.now();
  }, { timeout: kDeadlineMs, polling: 10 });
  const at = await shown.jsonValue();
  expect(at < 1000, `loading shown ${Math.round(at)} ms after the page was asked for`);
  await page.waitForFunction(() => window.doodlixPage.loaded > 0 && !window.doodlixPage.ready &&
    /[1-9][0-9]* KB/.test(document.getElementById('status').innerText), { timeout: kDeadlineMs, polling: 10 });
  await page.waitForSelector('#controls:not([hidden])', { timeout: kDeadlineMs });
  await page.close();
}

// At device pixel ratio 1.5 each canvas pixel is a whole device pixel (the nearest whole
// factor, 1): the page's screenshot in device pixels is the canvas exactly, the rest black.
async function wholePixels(browser) {
  const page = await openPage(browser, 640, 480, '', { dpr: 1.5 });
  await waitForStamps(page, 0, 3);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { w: c.width, h: c.height, data: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data) };
  });
  expect(canvas.w === 960 && canvas.h === 720, `the screen is ${canvas.w} x ${canvas.h}, not 960 x 720`);
  const shot = await page.screenshot({ encoding: 'base64' });
  const seen = await page.evaluate(async (png) => {
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return { w: img.width, h: img.height, data: Array.from(ctx.getImageData(0, 0, img.width, img.height).data) };
  }, shot);
  expect(seen.w === 960 && seen.h === 720, `the screenshot is ${seen.w} x ${seen.h}`);
  // The stamps move on between the two readings: compare where the canvas had them then.
  let differ = 0, colours = new Set();
  for (let i = 0; i < canvas.data.length; i += 4) {
    const a = canvas.data.slice(i, i + 3).join(), b = seen.data.slice(i, i + 3).join();
    if (a !== '0,0,0') colours.add(a);
    if (a !== '0,0,0' && a !== b) ++differ;
  }
  expect(colours.size > 1, 'nothing stamped on the canvas');
  expect(differ === 0, `${differ} device pixels are not the canvas pixel over them`);
  await page.close();
}

// Replays a record in doodlix-sim; null when its trace is the page's `trace` (JSON lines), times
// included, else what differs. A record of a program still running (`running`) replays as far
// as it goes, which may be a record or two past the trace taken with it.
function replayDiffers(name, record, trace, running = false) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'visit.record'), record);
  const replayed = path.join(dir, 'replayed.jsonl');
  // Quiet: a record of a running program makes it say where the record stops.
  execFileSync(sim, ['--replay', path.join(dir, 'visit.record'), '--trace', replayed], { stdio: 'pipe' });
  const want = trace.map((l) => JSON.stringify(JSON.parse(l)));
  const seen = fs.readFileSync(replayed, 'utf8').split('\n').filter(Boolean).map((l) => JSON.stringify(JSON.parse(l)));
  let i = 0;
  while (i < want.length && want[i] === seen[i]) ++i;
  if (i === want.length && (running ? seen.length >= want.length : seen.length === want.length)) return null;
  return `the replay differs at record ${i} of ${want.length} (${seen.length}): ${seen[i] || '(none)'} for ${want[i] || '(none)'}`;
}

// A recorded visit (?record) replays in doodlix-sim to the page's own trace, times included;
// the page offers the record as a download at the end.
async function recordReplays(browser) {
  const page = await openPage(browser, 640, 480, 'record');
  const at = await waitForStamps(page, 0, 2);
  await page.keyboard.press('KeyA');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.keyboard.press('Enter');
  await expectEnded(page, about.index + 1);
  const got = await page.evaluate(async () => ({
    record: window.doodlixPage.record, trace: window.doodlixPage.trace,
    saved: await (await fetch(document.getElementById('save').href)).text(),
  }));
  expect(got.saved === got.record, 'the download is not the record');
  const differs = replayDiffers('record', got.record, got.trace);
  expect(!differs, differs);
  await page.close();
}

// Nothing is put on the canvas while nothing changes: the configure window's cursor timer ticks
// and draws nothing.
async function idleCanvas(browser) {
  const page = await openPage(browser, 640, 480, 'c');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }));
  // Its first cursor tick, when everything start-up drew is on the canvas, then three more.
  const first = await waitForRecord(page, isRecord('tick', { name: 'tmrCursor' }), about.index + 1);
  const puts = await page.evaluate(() => Module.doodlixPuts);
  await waitForRecord(page,
    `(() => { let n = 0; return (r) => r.ev === 'tick' && r.name === 'tmrCursor' && ++n === 3; })()`,
    first.index + 1);
  const after = await page.evaluate(() => Module.doodlixPuts);
  expect(after === puts, `${after - puts} puts on the canvas while nothing changed`);
  await page.close();
}

// A new page size is a new screen: the saver takes it, and the canvas with it.
async function resized(browser) {
  const page = await openPage(browser, 640, 480);
  const at = await waitForStamps(page, 0, 1);
  await page.setViewport({ width: 800, height: 500, deviceScaleFactor: 1 });
  const paint = await waitForRecord(page, isRecord('paint', { form: 'frmDoodlix' }), at.index + 1);
  // The next stamp is drawn on the saver window of the new size, black to the new corner.
  await waitForStamps(page, paint.index + 1, 1);
  const seen = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.width, c.height, Array.from(c.getContext('2d').getImageData(799, 499, 1, 1).data.slice(0, 3))];
  });
  expect(seen[0] === 800 && seen[1] === 500 && seen[2].join() === '0,0,0',
    `the canvas is ${seen[0]} x ${seen[1]}, its corner ${seen[2]}`);
  await page.close();
}

// The about window's frame on the screen, from its `move` record (twips: 15 a pixel).
function aboutFrame(trace) {
  const m = trace.map((l) => JSON.parse(l)).filter((r) => r.ev === 'move' && r.form === 'frmAboutDoodlix').pop();
  return { x: Math.round(m.left / 15), y: Math.round(m.top / 15), w: Math.round(m.width / 15), h: Math.round(m.height / 15) };
}

// Waits until the canvas shows `strip` (pixels of the window's title bar) with its top left
// corner within a pixel of (x, y); the deadline is short, since a redraw takes milliseconds.
async function waitForStrip(page, strip, x, y, what) {
  await page.waitForFunction((strip, x0, y0) => {
    const c = document.getElementById('screen');
    const ctx = c.getContext('2d');
    for (let dy = -1; dy <= 1; ++dy) {
      for (let dx = -1; dx <= 1; ++dx) {
        const x = x0 + dx, y = y0 + dy;
        // As much of the strip as the canvas has room for.
        const w = Math.min(strip.w, c.width - x);
        if (x < 0 || y < 0 || w < 40 || y + strip.h > c.height) continue;
        const d = ctx.getImageData(x, y, w, strip.h).data;
        let same = true;
        for (let i = 0; i < d.length && same; ++i) {
          const p = i >> 2, row = Math.floor(p / w), col = p % w;
          same = d[i] === strip.data[(row * strip.w + col) * 4 + (i & 3)];
        }
        if (same) return true;
      }
    }
    return false;
  }, { timeout: 10000, polling: 20 }, strip, x, y).catch(() => { throw new Error(what); });
}

// The configure window is placed again when the page's size changes (its centre where it was, in
// proportion: centred across, as high as the program put it), and on a page smaller than it, it
// starts with its title bar on the canvas.
async function placedAgain(browser) {
  const page = await openPage(browser, 640, 480, 'c');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }), 0, true);
  const f = aboutFrame(about.trace);
  const strip = await page.evaluate((f) => {
    const d = document.getElementById('screen').getContext('2d').getImageData(f.x, f.y, f.w, 24);
    return { w: f.w, h: 24, data: Array.from(d.data) };
  }, f);
  for (const [w, h] of [[1024, 700], [320, 240], [800, 300]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: 1 });
    const x = Math.max(0, Math.floor((w - f.w) / 2));
    const y = Math.max(0, Math.min(h - f.h, Math.round((f.y + f.h / 2) * h / 480 - f.h / 2)));
    await waitForStrip(page, strip, x, y, `at ${w} x ${h} the title bar is not at ${x}, ${y}`);
  }
  const opened = await openPage(browser, 800, 300, 'c');
  await waitForRecord(opened, isRecord('paint', { form: 'frmAboutDoodlix' }));
  await waitForStrip(opened, strip, Math.floor((800 - f.w) / 2), 0, 'opened at 800 x 300 the title bar is not at the top');
  expect(opened.problems.length === 0, `page errors: ${opened.problems.join('; ')}`);
  await opened.close();
  await page.close();
}

// Keys, moves and clicks a script of the page makes up (dispatchEvent: not isTrusted) do nothing:
// the saver runs on through a burst of them, the configure window's Enter and OK do not end it;
// the user's own key and click right after them do. Each made-up event is traced as dropped.
async function scriptedInputDropped(browser) {
  const dispatch = (page) => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    for (const [key, code] of [['a', 'KeyA'], ['Enter', 'Enter'], ['Escape', 'Escape'], [' ', 'Space']]) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true }));
    }
    for (let i = 0; i < 30; ++i) {
      canvas.dispatchEvent(new PointerEvent('pointermove', { pointerType: 'mouse', clientX: r.left + 10 + 9 * i, clientY: r.top + 10 + 6 * i }));
    }
    // A press and release at every 8th pixel of the page: over the OK button too, twice.
    let n = 0;
    for (let y = 4; y < canvas.height; y += 8) {
      for (let x = 4; x < canvas.width; x += 8) {
        for (const type of ['pointerdown', 'pointerup', 'pointerdown', 'pointerup']) {
          canvas.dispatchEvent(new PointerEvent(type, { pointerType: 'mouse', button: 0, clientX: r.left + x, clientY: r.top + y }));
        }
        n += 2;
      }
    }
    return 4 + 30 + n;
  });
  // The saver.
  let page = await openPage(browser, 640, 480);
  let at = await waitForStamps(page, 0, 1);
  let n = await dispatch(page);
  let last = await waitForRecord(page, `(() => { let k = 0; return (r) => r.ev === 'sent' && ++k === ${n}; })()`,
    at.index + 1);
  at = await waitForStamps(page, last.index + 1, 2);
  await page.keyboard.press('KeyQ');
  await waitForRecord(page, isRecord('load', { form: 'frmAboutDoodlix' }), at.index + 1);
  await page.close();
  // The configure window.
  page = await openPage(browser, 640, 480, 'c');
  const about = await waitForRecord(page, isRecord('paint', { form: 'frmAboutDoodlix' }));
  n = await dispatch(page);
  last = await waitForRecord(page, `(() => { let k = 0; return (r) => r.ev === 'sent' && ++k === ${n}; })()`,
    about.index + 1);
  await waitForRecord(page, isRecord('tick', { name: 'tmrCursor' }), last.index + 1);
  const state = await pageState(page);
  const ended = last.trace.some((l) => JSON.parse(l).ev === 'end');
  expect(!state.ended && !ended, 'made-up input ended the configure window');
  const o = clientOrigin(about.trace);
  await page.mouse.click(o.x + 194 + 20, o.y + 181 + 12);  // the user's own click on OK
  await expectEnded(page, last.index + 1);
  expect(page.problems.length === 0, `page errors: ${page.problems.join('; ')}`);
  await page.close();
}

// ---- The run

const longCases = [
  ['640x480: pixels of the first page, the about window and its countdown; the trace', (b) => pixelsAndTrace(b, 640, 480, true)],
  ['512x384: pixels of the first page, the about window and its countdown', (b) => pixelsAndTrace(b, 512, 384, false)],
];
const shortCases = [
  ['arrows, Shift, Ctrl and F5 leave the saver running; a letter ends it', keyRule],
  ['one mouse move leaves the saver running; a burst ends it', mouseRule],
  ['Ctrl+Shift+R goes back to the saver', backToSaver],
  ['Enter ends the program and the page says so', (b) => aboutEnds(b, 'enter').then((p) => p.close())],
  ['the OK button ends the program', (b) => aboutEnds(b, 'ok').then((p) => p.close())],
  ['Ctrl+Shift+Q ends the program', (b) => aboutEnds(b, 'quit').then((p) => p.close())],
  ['the Exit Windows? box as the simulation draws it; ending the session answers cannot: one beep', endSessionRefused],
  ['the fanfare plays as the configure window opens', fanfareOnOpen],
  ['the fanfare never starts after the program has ended', noFanfareAfterEnd],
  ['a Web Audio that throws costs sound only: a key still ends the saver', audioThrows],
  ['a character typed with AltGr ends the saver: @', (b) => altGr(b, '@')],
  ['a character typed with AltGr ends the saver: the euro sign', (b) => altGr(b, '\u20ac')],
  ['full screen by the mouse leaves the saver running', (b) => fullScreen(b, 'mouse')],
  ['full screen by Tab and Enter leaves the saver running', (b) => fullScreen(b, 'keyboard')],
  ['a phone: a tap starts, a swipe ends the saver, a double tap on the emblem, a tap on OK ends the program', phone],
  ['opened from a file: the page says to serve it', (b) => failureShown(b, 'file')],
  ['no WebAssembly: the page says so', (b) => failureShown(b, 'no-wasm')],
  ['the program file answered 404: the page says so', (b) => failureShown(b, 'missing')],
  ['the program file refused: the page says so', (b) => failureShown(b, 'refused')],
  ['a policy without wasm-unsafe-eval: the page says so', (b) => failureShown(b, 'policy')],
  ['too little memory for the program: the page says so', (b) => failureShown(b, 'memory')],
  ['a slow network shows progress within a second', slowNetwork],
  ['device pixel ratio 1.5: whole device pixels', wholePixels],
  ['a recorded visit replays in the simulation to the page trace', recordReplays],
  ['without JavaScript only the notice shows', noScript],
  ['after the end, Start again starts cleanly', restart],
  ['nothing is put on the canvas while nothing changes', idleCanvas],
  ['a new page size is a new screen for the saver', resized],
  ['the configure window placed again on a new page size, never off the canvas', placedAgain],
  ['keys, moves and clicks a script makes up do nothing; the user\'s own right after them do', scriptedInputDropped],
];

function launch(kind, profile) {
  if (kind === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox', executablePath: firefox, headless: true, userDataDir: path.join(work, profile),
      // Timers at full rate in a page behind others, as in chromium below.
      extraPrefsFirefox: { 'dom.min_background_timeout_value': 0, 'dom.timeout.enable_budget_timer_throttling': false },
    });
  }
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // A private profile; no sandbox, since the tests run as root on CI.
    userDataDir: path.join(work, profile),
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
  });
}

// The server itself: the program gzipped to a browser that accepts it, plain to one that does
// not, and a second ask for an unchanged file answered "not modified".
async function serving() {
  const get = (file, headers) => new Promise((resolve, reject) => {
    http.get(`${base}/${file}`, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
  const wasm = fs.readFileSync(path.join(site, 'doodlix.wasm'));
  const zipped = await get('doodlix.wasm', { 'Accept-Encoding': 'gzip, deflate, br' });
  expect(zipped.headers['content-encoding'] === 'gzip' && zipped.headers['content-type'] === 'application/wasm',
    `the program came as ${zipped.headers['content-encoding']} ${zipped.headers['content-type']}`);
  expect(zlib.gunzipSync(zipped.body).equals(wasm), 'the gzipped program is not the program');
  expect(zipped.body.length < wasm.length / 2, `gzipped ${zipped.body.length} of ${wasm.length} bytes`);
  const plain = await get('doodlix.wasm', {});
  expect(!plain.headers['content-encoding'] && plain.body.equals(wasm), 'the program sent plain is not the program');
  expect(/no-cache/.test(plain.headers['cache-control']) && plain.headers.etag, `cache headers ${plain.headers['cache-control']}`);
  const again = await get('doodlix.wasm', { 'If-None-Match': plain.headers.etag });
  expect(again.status === 304 && again.body.length === 0, `asked again: ${again.status}`);
}

async function main() {
  const roots = { '/': path.resolve(site), '/ref/': work };
  const server = await serve(roots, 0);
  base = `http://127.0.0.1:${server.address().port}`;
  const policyServer = await serve(roots, 0, { headers: { 'Content-Security-Policy': "script-src 'self'" } });
  policyBase = `http://127.0.0.1:${policyServer.address().port}`;
  const slowServer = await serve(roots, 0, { slow: { bytesPerSecond: 50000, latencyMs: 150 } });
  slowBase = `http://127.0.0.1:${slowServer.address().port}`;
  const only = process.env.DOODLIX_WEB_TESTS_ONLY || '';
  const browsers = (process.env.DOODLIX_WEB_BROWSERS || 'chromium firefox').split(/\s+/).filter(Boolean);
  let passed = 0, failed = 0;
  async function run([name, test], browser, kind) {
    const start = Date.now();
    const label = kind ? `${kind}: ${name}` : name;
    try {
      await test(browser);
      ++passed;
      console.log(`ok      ${label} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAILED  ${label}: ${e.message.split('\n')[0]}`);
    }
  }
  if ('server'.includes(only) || 'the server'.includes(only)) await run(['the server: gzip where accepted, revalidated caching', serving]);
  // The long cases (the page runs in real time) each in a browser of its own, beside one browser
  // that runs the short ones one after the other: a browser gives input and full-rate timers to
  // its page in front only. One kind of browser after the other, so that the pages' timers are
  // not late for want of the machine.
  for (const kind of browsers) {
    const lanes = [...longCases.map((c) => [c]), shortCases].map((lane) =>
      lane.filter(([name]) => name.includes(only) && !(kind === 'firefox' && chromiumOnly.has(name))))
      .filter((lane) => lane.length);
    await Promise.all(lanes.map(async (lane, i) => {
      const browser = Object.assign(await launch(kind, `profile-${kind}-${i}`), { kind });
      for (const c of lane) await run(c, browser, kind);
      await browser.close();
    }));
  }
  server.close();
  policyServer.close();
  slowServer.close();
  if (!failed) fs.rmSync(work, { recursive: true, force: true });
  else console.log(`(the simulation's screenshots and traces are in ${work})`);
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(`web tests: ${e.message}`);
  process.exit(1);
});
