// A small static file server on 127.0.0.1 for the web edition's folder:
// used by the browser tests and by `make web-serve`.
//   node tests/page/static-server.js build-web 8000
'use strict';
const http = require('node:http');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1:`port` (0: any free port); resolves to
// { url, port, close(), requests } (requests: the path of every request, in order).
// As a hosting server does, it gives each file an ETag (its content's hash)
// and answers a request that already holds that copy with 304; every file
// is to be asked for again before use (no-cache).
function startServer(root, port = 0) {
  const base = path.resolve(root);
  const sockets = new Set();
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url.split('?')[0]);
    let name;
    try { name = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { name = null; }
    const file = name === null ? null : path.join(base, path.normalize(name));
    if (file === null || (file !== base && !file.startsWith(base + path.sep)) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(400).end();
      return;
    }
    let target = file;
    try { if (fs.statSync(target).isDirectory()) target = path.join(target, 'index.html'); } catch (e) { /* 404 below */ }
    fs.readFile(target, (err, data) => {
      if (err) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found'); return; }
      const tag = `"${crypto.createHash('sha256').update(data).digest('base64url').slice(0, 22)}"`;
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache' }).end();
        return;
      }
      const headers = {
        'Content-Type': TYPES[path.extname(target).toLowerCase()] || 'application/octet-stream',
        'Content-Length': data.length, 'Cache-Control': 'no-cache', ETag: tag,
      };
      // The hosted page's Content-Security-Policy as a header too: the one
      // its meta tag names (kesimo.html carries its own).
      const policy = path.basename(target) === 'index.html' && /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/i.exec(data.toString('utf8'));
      if (policy) headers['Content-Security-Policy'] = policy[1];
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : data);
    });
  });
  server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const actual = server.address().port;
      resolve({
        url: `http://127.0.0.1:${actual}/`,
        port: actual,
        requests,
        close() {
          for (const socket of sockets) socket.destroy();
          return new Promise((done) => server.close(() => done()));
        },
      });
    });
  });
}

module.exports = { startServer };

if (require.main === module) {
  const root = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8000);
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`${root}/index.html is missing: run make web first`);
    process.exit(1);
  }
  startServer(root, port).then((s) => {
    console.log(`KESIMO is served at ${s.url}  (open it in a browser; Ctrl-C stops the server)`);
  }, (err) => { console.error(`cannot serve on 127.0.0.1:${port}: ${err.message}`); process.exit(1); });
}
