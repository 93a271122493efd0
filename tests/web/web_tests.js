// The web page in Debian's headless chromium, driven by puppeteer-core: its canvas against
// doodlix-sim's screenshots, its trace against the simulation's for the same input, its keys and
// mouse, the about window's keys, the sound after the first gesture, the end and a restart.
//   node tests/web/web_tests.js SITE_DIR DOODLIX_SIM CHROMIUM
// Every wait is for a trace record or a page state, with a deadline. Prints "web: N passed, M failed".
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/lib/serve_web.js');

const [site, sim, chromium] = process.argv.slice(2);
const kDeadlineMs = 60000;  // for any one wait; a loaded machine is slow, never this slow
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'doodlix-web-tests-'));
let base = '';

// ---- The page

async function openPage(browser, width, height, query) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.problems = problems;
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(`${base}/?trace${query ? '&' + query : ''}`);
  return page;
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
        return { index: i, t: record.t, trace: trace.slice() };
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
  const page = await openPage(browser, width, height);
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
  const simTrace = runSim(name, [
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
    // Record for record up to the page's last one. The simulation may have a few more at the same
    // moment: the page's timers run a millisecond or two late, and the program starts its cursor
    // timer's period anew at each tick, so that timer's ticks slip on the page (and on every
    // real machine) by as much.
    const web = countdown.trace.map((l) => withoutTime(JSON.parse(l)));
    const want = simTrace.map(withoutTime);
    const n = Math.min(web.length, want.length);
    let i = 0;
    while (i < n && web[i] === want[i]) ++i;
    if (i < web.length)
      problems.push(`trace differs at record ${i} of ${web.length} (the simulation's ${want.length}): ` +
        `${web[i] || '(none)'} for ${want[i] || '(none)'}`);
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

// The fanfare of the configure window plays once the page has had a gesture, not before.
async function soundAfterGesture(browser) {
  const page = await openPage(browser, 640, 480, 'c');
  await waitForRecord(page, isRecord('sndPlaySound', { played: true }));
  let state = await pageState(page);
  expect(state.sounds.length === 0, `played before any gesture: ${state.sounds}`);
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => Module.doodlixSoundsPlayed.length > 0, { timeout: kDeadlineMs });
  state = await pageState(page);
  expect(JSON.stringify(state.sounds) === '["TADA.WAV"]', `played ${state.sounds}`);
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
      canvas.dispatchEvent(new MouseEvent('mousemove', { clientX: r.left + 10 + 9 * i, clientY: r.top + 10 + 6 * i }));
    }
    // A press and release at every 8th pixel of the page: over the OK button too, twice.
    let n = 0;
    for (let y = 4; y < canvas.height; y += 8) {
      for (let x = 4; x < canvas.width; x += 8) {
        for (const type of ['mousedown', 'mouseup', 'mousedown', 'mouseup']) {
          canvas.dispatchEvent(new MouseEvent(type, { button: 0, clientX: r.left + x, clientY: r.top + y }));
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
  ['480x360: pixels of the first page, the about window and its countdown', (b) => pixelsAndTrace(b, 480, 360, false)],
];
const shortCases = [
  ['arrows, Shift, Ctrl and F5 leave the saver running; a letter ends it', keyRule],
  ['one mouse move leaves the saver running; a burst ends it', mouseRule],
  ['Ctrl+Shift+R goes back to the saver', backToSaver],
  ['Enter ends the program and the page says so', (b) => aboutEnds(b, 'enter').then((p) => p.close())],
  ['the OK button ends the program', (b) => aboutEnds(b, 'ok').then((p) => p.close())],
  ['Ctrl+Shift+Q ends the program', (b) => aboutEnds(b, 'quit').then((p) => p.close())],
  ['the Exit Windows? box as the simulation draws it; ending the session answers cannot: one beep', endSessionRefused],
  ['the fanfare plays after the first gesture', soundAfterGesture],
  ['after the end, Start again starts cleanly', restart],
  ['nothing is put on the canvas while nothing changes', idleCanvas],
  ['a new page size is a new screen for the saver', resized],
  ['keys, moves and clicks a script makes up do nothing; the user\'s own right after them do', scriptedInputDropped],
];

function launch(profile) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // A private profile; no sandbox, since the tests run as root on CI.
    userDataDir: path.join(work, profile),
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
  });
}

async function main() {
  const server = await serve({ '/': path.resolve(site), '/ref/': work }, 0);
  base = `http://127.0.0.1:${server.address().port}`;
  const only = process.env.DOODLIX_WEB_TESTS_ONLY || '';
  let passed = 0, failed = 0;
  async function run([name, test], browser) {
    const start = Date.now();
    try {
      await test(browser);
      ++passed;
      console.log(`ok      ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAILED  ${name}: ${e.message.split('\n')[0]}`);
    }
  }
  // The long cases (the page runs in real time) each in a browser of its own, beside one browser
  // that runs the short ones one after the other: a browser gives input and full-rate timers to
  // its page in front only.
  const lanes = [...longCases.map((c) => [c]), shortCases].map((lane) =>
    lane.filter(([name]) => name.includes(only))).filter((lane) => lane.length);
  await Promise.all(lanes.map(async (lane, i) => {
    const browser = await launch(`profile-${i}`);
    for (const c of lane) await run(c, browser);
    await browser.close();
  }));
  server.close();
  if (!failed) fs.rmSync(work, { recursive: true, force: true });
  else console.log(`(the simulation's screenshots and traces are in ${work})`);
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(`web tests: ${e.message}`);
  process.exit(1);
});
