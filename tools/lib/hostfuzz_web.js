// The page's side of tools/doodlix-hostfuzz: one headless chromium (puppeteer-core) serving the
// built page, carrying out plans (tests/fuzz/host_plan.h) on it, one page a plan.
//   node tools/lib/hostfuzz_web.js SITE_DIR CHROMIUM PROFILE_DIR
// Reads "run PLAN DIR" lines on stdin; for each, opens the page (?trace&record, and c for /c) at
// the plan's size, starts it in the page's window ("In this window"), does its steps, writes DIR/trace and DIR/record (the page's trace and record,
// as DOODLIX_TRACE and DOODLIX_RECORD files hold them), DIR/ended ("itself" or "closed") and
// DIR/problems (the page's errors, one a line), then answers "done". The plan's last step, a
// stop signal, is the page closed while the program runs: its record then stops there.
'use strict';
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve_web.js');

const [site, chromium, profile] = process.argv.slice(2);
const kDeadlineMs = 40000;

// The plan's key names (xkb keysym names, with modifiers) as puppeteer's.
const kKeys = {
  space: 'Space', Return: 'Enter', period: 'Period', Escape: 'Escape', Shift_L: 'ShiftLeft',
  Control_L: 'ControlLeft', Alt_L: 'AltLeft', F1: 'F1', F5: 'F5', Left: 'ArrowLeft', Up: 'ArrowUp',
  Home: 'Home', Next: 'PageDown', Tab: 'Tab',
};
const kModifiers = { ctrl: 'ControlLeft', shift: 'ShiftLeft', alt: 'AltLeft' };
function keyCode(name) {
  if (kKeys[name]) return kKeys[name];
  if (/^[a-z]$/i.test(name)) return 'Key' + name.toUpperCase();
  if (/^[0-9]$/.test(name)) return 'Digit' + name;
  throw new Error(`no key ${name}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The about window's client corner on the page, from its last `move` record (twips, 15 a pixel;
// the host's frame is 4 pixels and a 20-pixel title bar), or null while it has none.
async function aboutCorner(page) {
  const trace = await page.evaluate(() => window.doodlixPage.trace.slice());
  const moves = trace.map((l) => JSON.parse(l)).filter((r) => r.ev === 'move' && r.form === 'frmAboutDoodlix');
  if (!moves.length) return null;
  const m = moves[moves.length - 1];
  return { x: Math.round(m.left / 15) + 4, y: Math.round(m.top / 15) + 24 };
}

async function runPlan(browser, base, planFile, dir) {
  const lines = fs.readFileSync(planFile, 'utf8').split('\n').filter((l) => l && !l.startsWith('#'));
  const problems = [];
  let page = null;
  let size = { w: 640, h: 480 };
  let pointer = { x: 320, y: 240 };
  let closed = false;
  const log = fs.createWriteStream(path.join(dir, 'log'), { flags: 'a' });
  const ended = () => page.evaluate(() => window.doodlixPage.ended);
  // What the page holds, taken after every step: a step that lands after the program's end may
  // take the page elsewhere (the end's "Start again" or its link), and the run is then what the
  // page held before that step.
  const take = () => page.evaluate(() => ({
    trace: window.doodlixPage.trace.join('\n'), record: window.doodlixPage.record || '',
    ended: window.doodlixPage.ended, error: window.doodlixPage.error,
  }));
  let url = '';
  let state = null;
  let left = false;
  try {
    await doSteps();
  } catch (e) {
    // A step cut short by the page going elsewhere is no problem of the program's.
    if (page && url && page.url() !== url) left = true;
    else problems.push(`the page runner: ${e.message.split('\n')[0]}`);
  }
  async function doSteps() {
  for (const line of lines) {
    const w = line.split(' ');
    if (page && url && page.url() !== url) {
      left = true;
      break;
    }
    if (page && url) state = await take();
    if (page && w[0] !== 'screen' && w[0] !== 'start' && state.ended) break;
    log.write(`> ${line}\n`);
    switch (w[0]) {
      case 'screen':
        size = { w: Number(w[1]), h: Number(w[2]) };
        break;
      case 'start':
        page = await browser.newPage();
        page.on('pageerror', (e) => problems.push(String(e)));
        await page.setViewport({ width: size.w, height: size.h, deviceScaleFactor: 1 });
        pointer = { x: size.w >> 1, y: size.h >> 1 };
        await page.goto(`${base}/?trace&record${w[1] === '/c' ? '&c' : ''}`);
        // The visitor's one gesture once it has loaded: the program started in the page's window.
        await page.waitForSelector('#controls:not([hidden])', { timeout: kDeadlineMs });
        await page.click('#here');
        await page.waitForFunction(() => window.doodlixPage.trace.some((l) => l.includes('"ev":"show"')),
          { timeout: kDeadlineMs });
        await page.mouse.move(pointer.x, pointer.y);
        url = page.url();
        break;
      case 'wait':
        await sleep(Number(w[1]));
        break;
      case 'wait-end':
        await page.waitForFunction(() => window.doodlixPage.ended, { timeout: Number(w[1]) }).catch(() => {});
        break;
      case 'keys':
        // A burst: each key pressed and let go in turn, with no pause. Once the program has ended
        // the page's "Start again" has the focus, and a key would start it anew: the rest waits.
        for (const key of w.slice(1)) {
          if (await ended()) break;
          const parts = key.split('+');
          const mods = parts.slice(0, -1).map((m) => kModifiers[m]);
          for (const m of mods) await page.keyboard.down(m);
          await page.keyboard.press(keyCode(parts[parts.length - 1]));
          for (const m of mods.reverse()) await page.keyboard.up(m);
        }
        break;
      case 'moves':
        for (let i = 0; i < Number(w[1]); ++i) {
          pointer = { x: pointer.x + (i % 2 ? -5 : 7), y: pointer.y + (i % 2 ? 3 : -3) };
          await page.mouse.move(pointer.x, pointer.y);
        }
        break;
      case 'move':
        pointer = { x: Math.floor((Number(w[1]) * size.w) / 1000), y: Math.floor((Number(w[2]) * size.h) / 1000) };
        await page.mouse.move(pointer.x, pointer.y);
        break;
      case 'click':
      case 'dblclick': {
        // The box is drawn in the middle of the page: its thousandths are of a 240 x 120 area there.
        let x, y;
        const corner = w[1] === 'about' ? await aboutCorner(page) : null;
        if (w[1] === 'about') {
          x = (corner ? corner.x : 0) + Number(w[2]);
          y = (corner ? corner.y : 0) + Number(w[3]);
        } else if (w[1] === 'box') {
          x = (size.w >> 1) - 120 + Math.floor((Number(w[2]) * 240) / 1000);
          y = (size.h >> 1) - 60 + Math.floor((Number(w[3]) * 120) / 1000);
        } else {
          x = Math.floor((Number(w[2]) * size.w) / 1000);
          y = Math.floor((Number(w[3]) * size.h) / 1000);
        }
        pointer = { x, y };
        await page.mouse.click(x, y);
        if (w[0] === 'dblclick' && !(await ended())) await page.mouse.click(x, y);
        break;
      }
      case 'randr':
        size = { w: Number(w[1]), h: Number(w[2]) };
        await page.setViewport({ width: size.w, height: size.h, deviceScaleFactor: 1 });
        break;
      case 'signal':
        closed = true;
        break;
      default:
        throw new Error(`no step ${w[0]} in the page`);
    }
  }
  }
  log.end();
  if (page && page.url() === url && url) {
    try {
      state = await take();
    } catch (e) {
      left = true;
    }
  } else if (page && url) {
    left = true;
  }
  if (!page) {
    fs.writeFileSync(path.join(dir, 'problems'), problems.map((p) => p + '\n').join(''));
    return;
  }
  await page.close();
  if (!state) {
    fs.writeFileSync(path.join(dir, 'problems'), problems.map((p) => p + '\n').join('') || 'the page never started\n');
    return;
  }
  if (state.error) problems.push(`the program stopped: ${state.error}`);
  fs.writeFileSync(path.join(dir, 'trace'), state.trace ? state.trace + '\n' : '');
  fs.writeFileSync(path.join(dir, 'record'), state.record);
  // "left": the page went elsewhere after the end; its run is what it held before.
  fs.writeFileSync(path.join(dir, 'ended'),
    state.ended ? 'itself\n' : left ? 'left\n' : closed ? 'closed\n' : 'plan-over\n');
  fs.writeFileSync(path.join(dir, 'problems'), problems.map((p) => p + '\n').join(''));
}

async function main() {
  const server = await serve({ '/': path.resolve(site) }, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    // No sandbox: run as root here; full-rate timers for a page in the background too.
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
  });
  console.log('ready');
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const [verb, plan, dir] = line.split(' ');
    if (verb !== 'run') continue;
    try {
      await runPlan(browser, base, plan, dir);
    } catch (e) {
      fs.appendFileSync(path.join(dir, 'problems'), `the page runner: ${e.message.split('\n')[0]}\n`);
    }
    console.log('done');
  }
  await browser.close();
  server.close();
}

main().catch((e) => {
  console.error(`hostfuzz_web: ${e.message}`);
  process.exit(1);
});
