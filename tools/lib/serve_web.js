// A static web server for the web page's folder (build/web/site), on 127.0.0.1 only: for
// `tools/run --web` and the browser tests. Any static server does; this one needs nothing but
// node. It sends the text and program files gzipped to a browser that accepts it, and lets the
// browser keep every file but ask each time whether it changed (the names carry no version).
//   node tools/lib/serve_web.js FOLDER [PORT]    prints the address, serves until stopped
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.wav': 'audio/wav',
  '.WAV': 'audio/wav',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};
// What gzip makes much smaller; pictures and sound hardly shrink.
const kCompressed = new Set(['.html', '.js', '.css', '.wasm', '.ico', '.wav', '.WAV']);

// Each file read, tagged and gzipped once while it stays the same.
const cache = new Map();  // file -> {mtimeMs, size, data, gzip, etag}
function load(file, done) {
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) return done(err || new Error('not a file'));
    const known = cache.get(file);
    if (known && known.mtimeMs === st.mtimeMs && known.size === st.size) return done(null, known);
    fs.readFile(file, (err2, data) => {
      if (err2) return done(err2);
      const entry = {
        mtimeMs: st.mtimeMs, size: st.size, data,
        gzip: kCompressed.has(path.extname(file)) ? zlib.gzipSync(data, { level: 9 }) : null,
        etag: `"${crypto.createHash('sha1').update(data).digest('hex').slice(0, 20)}"`,
      };
      cache.set(file, entry);
      done(null, entry);
    });
  });
}

// Sends the body in pieces at `bytesPerSecond` after `latencyMs`: a slow network, for the tests.
function sendSlowly(res, body, { bytesPerSecond, latencyMs }) {
  const piece = Math.max(1, Math.round(bytesPerSecond / 20));
  let at = 0;
  const next = () => {
    if (res.destroyed) return;
    if (at >= body.length) return res.end();
    res.write(body.subarray(at, at + piece));
    at += piece;
    setTimeout(next, 50);
  };
  setTimeout(next, latencyMs);
}

// roots: URL prefix ("/", "/ref/") -> folder. Options: headers, sent with every answer (a test's
// Content-Security-Policy); slow: {bytesPerSecond, latencyMs}. Resolves to the server once it
// listens; port 0 takes a free one.
function serve(roots, port, options = {}) {
  const prefixes = Object.keys(roots).sort((a, b) => b.length - a.length);
  const server = http.createServer((req, res) => {
    let url;
    try {
      url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      url = null;
    }
    const prefix = url === null ? undefined : prefixes.find((p) => url.startsWith(p));
    let file = prefix === undefined ? null : path.join(roots[prefix], url.slice(prefix.length));
    if (file !== null && !file.startsWith(path.resolve(roots[prefix]))) file = null;  // no ../ out
    if (file !== null && url.endsWith('/')) file = path.join(file, 'index.html');
    const extra = options.headers || {};
    const notFound = () => {
      res.writeHead(404, Object.assign({ 'Content-Type': 'text/plain' }, extra));
      res.end('not found\n');
    };
    if (file === null) return notFound();
    load(file, (err, entry) => {
      if (err) return notFound();
      const headers = Object.assign({
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': entry.etag,
        'Vary': 'Accept-Encoding',
      }, extra);
      if (req.headers['if-none-match'] === entry.etag) {
        res.writeHead(304, headers);
        return res.end();
      }
      let body = entry.data;
      if (entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = entry.gzip;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      if (options.slow) return sendSlowly(res, body, options.slow);
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve_web: no page in ${folder || '(no folder given)'}: build it with tools/build-web`);
    process.exit(2);
  }
  serve({ '/': path.resolve(folder) }, port).then(
    (server) => console.log(`Doodlix'N Tavs! is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`),
    (err) => {
      console.error(`serve_web: cannot listen on 127.0.0.1:${port}: ${err.message}`);
      process.exit(1);
    });
}
