// Device sync's server side under load: pushes of 20 blobs from several devices at once (each on
// an account of its own, then all on one account, whose pushes queue on its row), and pulls of
// the whole log page by page. Prints blobs/s and MB/s.
// Usage: node sync-throughput.mjs BASE_URL [CLIENTS [PUSHES_EACH [BLOB_BYTES]]]
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import http from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [base, clientsText, pushesText, blobText] = process.argv.slice(2);
const clients = Number(clientsText ?? 8);
const pushesEach = Number(pushesText ?? 20);
const blobBytes = Number(blobText ?? 16384);
const here = dirname(fileURLToPath(import.meta.url));

// sign-in.mjs gives four distinct accounts (bench-user-0 … 3) and repeats them after that.
const tokens = execFileSync('node', [join(here, 'sign-in.mjs'), base, String(Math.min(clients, 4))])
  .toString()
  .trim()
  .split('\n')
  .map((line) => line.split(' ')[0]);

// node:http rather than fetch: fetch takes tens of milliseconds to receive a page of a few MB,
// which would measure the client instead of the server.
const agent = new http.Agent({ keepAlive: true });
const call = (token, method, path, body) =>
  new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const req = http.request(
      `${base}${path}`,
      {
        method,
        agent,
        headers: {
          authorization: `Bearer ${token}`,
          ...(payload === undefined
            ? {}
            : { 'content-type': 'application/json', 'content-length': Buffer.byteLength(payload) }),
        },
      },
      (res) => {
        const parts = [];
        res.on('data', (part) => parts.push(part));
        res.on('end', () => {
          const text = Buffer.concat(parts).toString();
          if (res.statusCode < 200 || res.statusCode > 299) {
            reject(new Error(`${method} ${path}: ${res.statusCode} ${text}`));
          } else {
            resolve(res.statusCode === 204 ? null : JSON.parse(text));
          }
        });
        res.on('error', reject);
      },
    );
    req.on('error', reject);
    req.end(payload);
  });

const keyId = 'k-Bench0000001';
const key = {
  wrapped: randomBytes(60).toString('base64'),
  salt: randomBytes(16).toString('base64'),
  iterations: 600000,
  key_id: keyId,
};
for (const token of tokens) {
  await call(token, 'DELETE', '/sync');
  await call(token, 'PUT', '/sync/key', key);
}
// Base64 of random bytes, as a real blob is: 20 per push.
const items = Array.from({ length: 20 }, () =>
  randomBytes(Math.floor((blobBytes * 3) / 4)).toString('base64'),
);
const pushBytes = items.reduce((sum, item) => sum + item.length, 0);

async function pushes(tokenOf) {
  const started = performance.now();
  await Promise.all(
    Array.from({ length: clients }, async (_, c) => {
      for (let i = 0; i < pushesEach; i += 1) {
        await call(tokenOf(c), 'POST', '/sync/push', { device_id: `bench-${c}`, key_id: keyId, items });
      }
    }),
  );
  const seconds = (performance.now() - started) / 1000;
  const n = clients * pushesEach;
  return `${((n * 20) / seconds).toFixed(0)} blobs/s, ${((n * pushBytes) / seconds / 1e6).toFixed(1)} MB/s (${(n / seconds).toFixed(1)} pushes/s)`;
}

async function pullAll(token) {
  const started = performance.now();
  let after = 0;
  let blobs = 0;
  let bytes = 0;
  for (;;) {
    const page = await call(token, 'GET', `/sync/pull?after=${after}&key_id=${keyId}`);
    blobs += page.items.length;
    for (const item of page.items) bytes += item.blob.length;
    after = page.last_seq;
    if (!page.more) break;
  }
  const seconds = (performance.now() - started) / 1000;
  return `${blobs} blobs in ${seconds.toFixed(2)} s: ${(blobs / seconds).toFixed(0)} blobs/s, ${(bytes / seconds / 1e6).toFixed(1)} MB/s`;
}

console.log(`${clients} clients x ${pushesEach} pushes of 20 blobs of ${blobBytes} bytes`);
console.log(`push, ${tokens.length} accounts: ${await pushes((c) => tokens[c % tokens.length])}`);
console.log(`push, all on one account: ${await pushes(() => tokens[0])}`);
console.log(`pull of one account's log by one device: ${await pullAll(tokens[0])}`);
for (const token of tokens) await call(token, 'DELETE', '/sync');
