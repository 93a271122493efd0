// The web page against a minimal page that draws the same stamp every 100 ms (bench/web/floor.html),
// side by side in one run, in Debian's headless chromium: main-thread time per tick while
// stamping, animation frames asked for, the first frame after the page's load event, and the
// download. Run by bench/web/run_web_benchmark.sh; docs/performance.md has the figures.
//   node bench/web/run_web_benchmark.js SITE_DIR CHROMIUM [ROUNDS] [SECONDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/lib/serve_web.js');

const [site, chromium] = process.argv.slice(2, 4);
const rounds = Number(process.argv[4] || 3);
const seconds = Number(process.argv[5] || 10);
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
  const m0 = await page.metrics();
  const t0 = await page.evaluate(ticksOf);
  await sleep(seconds * 1000);
  const m1 = await page.metrics();
  const t1 = await page.evaluate(ticksOf);
  const frames = (await page.evaluate(() => window.framesAsked)) - f0;
  await page.close();
  return { perTickMs: ((m1.TaskDuration - m0.TaskDuration) * 1000) / (t1 - t0), ticks: t1 - t0, first, frames };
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
  const m0 = await page.metrics();
  await sleep(3000);
  const m1 = await page.metrics();
  const r = await page.evaluate('[Module.doodlixPuts, window.framesAsked]');
  await page.close();
  return { puts: r[0] - p0, frames: r[1] - f0, taskMsPerS: ((m1.TaskDuration - m0.TaskDuration) * 1000) / 3 };
}

async function main() {
  const server = await serve({ '/': path.resolve(site), '/floor/': path.resolve(__dirname) }, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const results = {};
  const idles = [];
  for (let round = 0; round < rounds; ++round) {
    for (const [w, h] of sizes) {
      // Alternately, each in a browser of its own, so that neither warms the other's caches.
      for (const program of round % 2 ? ['floor', 'doodlix'] : ['doodlix', 'floor']) {
        const browser = await puppeteer.launch({
          executablePath: chromium, headless: true, userDataDir: path.join(work, `${program}-${round}-${w}`),
          args: ['--no-sandbox', '--disable-gpu'],
        });
        const r = program === 'doodlix'
          ? await measure(browser, `${base}/`, w, h, 'Module.doodlixPuts', 'Module.doodlixFirstPutMs')
          : await measure(browser, `${base}/floor/floor.html`, w, h, 'window.floorTicks', 'window.floorFirstDrawMs');
        if (program === 'doodlix' && w === 640) idles.push(await idle(browser, base));
        await browser.close();
        const key = `${program} ${w}x${h}`;
        (results[key] = results[key] || []).push(r);
        console.log(`round ${round + 1} ${key}: ${r.perTickMs.toFixed(3)} ms a tick over ${r.ticks} ticks, ` +
          `first frame ${r.first.toFixed(1)} ms after load, ${r.frames} animation frames`);
      }
    }
  }
  server.close();
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
  console.log('\nmedians:');
  for (const [w, h] of sizes) {
    const d = results[`doodlix ${w}x${h}`], f = results[`floor ${w}x${h}`];
    const dm = median(d.map((r) => r.perTickMs)), fm = median(f.map((r) => r.perTickMs));
    console.log(`  ${w}x${h}: main thread a tick ${dm.toFixed(3)} ms (floor ${fm.toFixed(3)} ms, ratio ` +
      `${(dm / fm).toFixed(2)}); first frame ${median(d.map((r) => r.first)).toFixed(1)} ms after load; ` +
      `animation frames asked ${Math.max(...d.map((r) => r.frames))} (floor ${Math.max(...f.map((r) => r.frames))})`);
  }
  console.log(`  configure window alone for 3 s: ${Math.max(...idles.map((r) => r.puts))} puts, ` +
    `${Math.max(...idles.map((r) => r.frames))} animation frames, main thread ${median(idles.map((r) => r.taskMsPerS)).toFixed(2)} ms a second`);
  console.log(`  download: doodlix.js ${gz('doodlix.js')} + doodlix.wasm ${gz('doodlix.wasm')} bytes gzipped ` +
    `(${((gz('doodlix.js') + gz('doodlix.wasm')) / 1024).toFixed(1)} KB); with the page's own files ` +
    `${(['index.html', 'page.js', 'page.css'].map(gz).reduce((a, b) => a + b, gz('doodlix.js') + gz('doodlix.wasm')) / 1024).toFixed(1)} KB`);
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((e) => {
  console.error(`web benchmark: ${e.message}`);
  process.exit(1);
});
