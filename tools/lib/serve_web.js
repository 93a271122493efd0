// A static web server for the web page's folder (build/web/site), on 127.0.0.1 only: for
// `tools/run --web` and the browser tests. Any static server does; this one needs nothing but node.
//   node tools/lib/serve_web.js FOLDER [PORT]    prints the address, serves until stopped
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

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

// roots: URL prefix ("/", "/ref/") -> folder. Resolves to the server once it listens; port 0
// takes a free one.
function serve(roots, port) {
  const prefixes = Object.keys(roots).sort((a, b) => b.length - a.length);
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const prefix = prefixes.find((p) => url.startsWith(p));
    let file = prefix === undefined ? null : path.join(roots[prefix], url.slice(prefix.length));
    if (file !== null && !file.startsWith(path.resolve(roots[prefix]))) file = null;  // no ../ out
    if (file !== null && url.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file === null ? '' : file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(data);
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
