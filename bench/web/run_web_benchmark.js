// The web page against a minimal page that draws the same stamp every 100 ms (bench/web/floor.html),
// side by side in one run, in Debian's headless chromium and firefox-esr: the CPU time of the whole
// browser per tick while stamping (and, in chromium, the main thread's), animation frames asked
// for, the first frame after the page's load event (or its start), and the download. Run by
// bench/web/run_web_benchmark.sh; docs/performance.md has the figures.
//   node bench/web/run_web_benchmark.js SITE_DIR CHROMIUM FIREFOX [ROUNDS] [SECONDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/lib/serve_web.js');

const [site, chromium, firefox] = process.argv.slice(2, 5);
const rounds = Number(process.argv[5] || 3);
const seconds = Number(process.argv[6] || 10);
const sizes = [[640, 480], [1920, 1080]];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'doodlix-web-bench-'));

const median = (v) => {
  const s = v.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));  // a measuring window, not a wait for an event

// Counts the page's requestAnimationFrame calls from its first script on.
function countFrames() {
  window.framesAsked = 0;
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { ++window.framesAsked; return ask(f); };
}

// The doodlix page starts on the visitor's gesture, in its window here; its first frame is then
// counted from the later of its load and that gesture.
async function startIfAsked(page) {
  if (!(await page.$('#controls'))) return;
  await page.waitForSelector('#controls:not([hidden])', { timeout: 60000 });
  await page.click('#here');
}

// The CPU time (ms) the browser's processes, all their threads, have run so far: its own and its
// descendants', from /proc (schedstat counts nanoseconds).
function browserCpuMs(rootPid) {
  const parent = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (e) { /* gone */ }
  }
  const ours = (pid) => { for (let p = pid; p > 1; p = parent.get(p)) if (p === rootPid) return true; return false; };
  let ns = 0;
  for (const pid of parent.keys()) {
    if (!ours(pid)) continue;
    try {
      for (const t of fs.readdirSync(`/proc/${pid}/task`)) ns += Number(fs.readFileSync(`/proc/${pid}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
    } catch (e) { /* gone */ }
  }
  return ns / 1e6;
}
const taskMs = async (page) => (page.metricsOk ? (await page.metrics()).TaskDuration * 1000 : NaN);

async function measure(browser, url, width, height, ticksOf, firstDrawOf) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(url, { waitUntil: 'load' });
  await startIfAsked(page);
  await page.waitForFunction(`${ticksOf} >= 20`, { timeout: 60000, polling: 50 });
  const first = await page.evaluate(`${firstDrawOf} - Math.max(performance.getEntriesByType('navigation')[0].loadEventStart, ` +
    `window.doodlixPage ? window.doodlixPage.startedMs : 0)`);
  const f0 = await page.evaluate(() => window.framesAsked);
  page.metricsOk = browser.kind === 'chromium';
  const m0 = await taskMs(page);
  const c0 = browserCpuMs(browser.process().pid);
  const t0 = await page.evaluate(ticksOf);
  await sleep(seconds * 1000);
  const m1 = await taskMs(page);
  const c1 = browserCpuMs(browser.process().pid);
  const t1 = await page.evaluate(ticksOf);
  const frames = (await page.evaluate(() => window.framesAsked)) - f0;
  await page.close();
  return { perTickMs: (m1 - m0) / (t1 - t0), cpuPerTickMs: (c1 - c0) / (t1 - t0), ticks: t1 - t0, first, frames };
}

// The configure window left alone for 3 s, before its emblem starts to move (3.75 s after the
// start): what it puts on the canvas and asks of the browser while nothing changes.
async function idle(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${base}/?c`, { waitUntil: 'load' });
  await startIfAsked(page);
  await page.waitForFunction('Module.doodlixPuts > 0', { timeout: 60000, polling: 50 });
  const p0 = await page.evaluate('Module.doodlixPuts');
  const f0 = await page.evaluate(() => window.framesAsked);
  page.metricsOk = browser.kind === 'chromium';
  const m0 = await taskMs(page);
  await sleep(3000);
  const m1 = await taskMs(page);
  const r = await page.evaluate('[Module.doodlixPuts, window.framesAsked]');
  await page.close();
  return { puts: r[0] - p0, frames: r[1] - f0, taskMsPerS: (m1 - m0) / 3 };
}

function launch(kind, profile) {
  const browser = kind === 'firefox'
    ? puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true, userDataDir: profile })
    : puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: ['--no-sandbox', '--disable-gpu'] });
  return browser.then((b) => Object.assign(b, { kind }));
}

async function main() {
  const server = await serve({ '/': path.resolve(site), '/floor/': path.resolve(__dirname) }, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const kinds = [['chromium', chromium], ['firefox', firefox]].filter(([, exe]) => exe).map(([k]) => k);
  const results = {};
  const idles = {};
  for (let round = 0; round < rounds; ++round) {
    for (const [w, h] of sizes) {
      // Alternately, each in a browser of its own, so that neither warms the other's caches; the
      // two browsers one after the other within each round, so that both see the same machine.
      for (const kind of round % 2 ? kinds.slice().reverse() : kinds) {
        for (const program of round % 2 ? ['floor', 'doodlix'] : ['doodlix', 'floor']) {
          const browser = await launch(kind, path.join(work, `${kind}-${program}-${round}-${w}`));
          const r = program === 'doodlix'
            ? await measure(browser, `${base}/`, w, h, 'Module.doodlixPuts', 'Module.doodlixFirstPutMs')
            : await measure(browser, `${base}/floor/floor.html`, w, h, 'window.floorTicks', 'window.floorFirstDrawMs');
          if (program === 'doodlix' && w === 640) (idles[kind] = idles[kind] || []).push(await idle(browser, base));
          await browser.close();
          const key = `${kind} ${program} ${w}x${h}`;
          (results[key] = results[key] || []).push(r);
          console.log(`round ${round + 1} ${key}: browser CPU ${r.cpuPerTickMs.toFixed(3)} ms a tick, main thread ` +
            `${r.perTickMs.toFixed(3)} ms, over ${r.ticks} ticks, first frame ${r.first.toFixed(1)} ms, ${r.frames} animation frames`);
        }
      }
    }
  }
  server.close();
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
  console.log('\nmedians:');
  for (const kind of kinds) {
    for (const [w, h] of sizes) {
      const d = results[`${kind} doodlix ${w}x${h}`], f = results[`${kind} floor ${w}x${h}`];
      const m = (rs, k) => median(rs.map((r) => r[k]));
      console.log(`  ${kind} ${w}x${h}: browser CPU a tick ${m(d, 'cpuPerTickMs').toFixed(3)} ms (floor ` +
        `${m(f, 'cpuPerTickMs').toFixed(3)} ms, ratio ${(m(d, 'cpuPerTickMs') / m(f, 'cpuPerTickMs')).toFixed(2)}); ` +
        `main thread a tick ${m(d, 'perTickMs').toFixed(3)} ms (floor ${m(f, 'perTickMs').toFixed(3)} ms, ratio ` +
        `${(m(d, 'perTickMs') / m(f, 'perTickMs')).toFixed(2)}); first frame ${m(d, 'first').toFixed(1)} ms; ` +
        `animation frames asked ${Math.max(...d.map((r) => r.frames))} (floor ${Math.max(...f.map((r) => r.frames))})`);
    }
    const i = idles[kind];
    console.log(`  ${kind} configure window alone for 3 s: ${Math.max(...i.map((r) => r.puts))} puts, ` +
      `${Math.max(...i.map((r) => r.frames))} animation frames, main thread ${median(i.map((r) => r.taskMsPerS)).toFixed(2)} ms a second`);
  }
  console.log(`  download: doodlix.js ${gz('doodlix.js')} + doodlix.wasm ${gz('doodlix.wasm')} bytes gzipped ` +
    `(${((gz('doodlix.js') + gz('doodlix.wasm')) / 1024).toFixed(1)} KB); with the page's own files ` +
    `${(['index.html', 'page.js', 'page.css'].map(gz).reduce((a, b) => a + b, gz('doodlix.js') + gz('doodlix.wasm')) / 1024).toFixed(1)} KB`);
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((e) => {
  console.error(`web benchmark: ${e.message}`);
  process.exit(1);
});
