// Two instances of the reference server on one PostgreSQL database behind nginx, as an operator
// runs them: sign-in, a refresh retried on the other instance, the AI daily limit counted across
// both, and the exchange rates fetched once and served by both. Needs a PostgreSQL server
// (DOVRIK_TEST_POSTGRES_URL, as scripts/with-postgres.sh sets it) and nginx; skipped without the
// database.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startModelStandIn } from "./support/modelStandIn.mjs";
import { serverPath } from "./support/server.mjs";

const postgres = process.env.DOVRIK_TEST_POSTGRES_URL;
const nginxPath = process.env.DOVRIK_NGINX ?? "/usr/sbin/nginx";
const repo = new URL("../", import.meta.url).pathname;
const dailyLimit = 3;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createNetServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function waitFor(child, log, pattern, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`${what} did not start:\n${log.join("")}`)),
      20_000,
    );
    const look = () => {
      const match = pattern.exec(log.join(""));
      if (match) {
        clearTimeout(timer);
        resolve(match);
      }
    };
    child.stderr.on("data", (chunk) => {
      log.push(chunk.toString());
      look();
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited with ${code}:\n${log.join("")}`));
    });
  });
}

// The bank's daily document for today, in its format; counts the fetches.
function startBankStandIn() {
  const today = new Date();
  const date = [today.getUTCDate(), today.getUTCMonth() + 1]
    .map((n) => String(n).padStart(2, "0"))
    .concat(String(today.getUTCFullYear()))
    .join(".");
  const valute = (code, nominal, value) =>
    `<Valute ID="R0"><NumCode>000</NumCode><CharCode>${code}</CharCode><Nominal>${nominal}</Nominal>` +
    `<Name>x</Name><Value>${value}</Value><VunitRate>1</VunitRate></Valute>`;
  const document =
    `<?xml version="1.0" encoding="windows-1251"?><ValCurs Date="${date}" name="Foreign Currency Market">` +
    valute("USD", 1, "80,0000") +
    valute("EUR", 1, "100,0000") +
    valute("BYN", 1, "25,0000") +
    valute("PLN", 10, "200,0000") +
    "</ValCurs>";
  const bank = { fetches: 0 };
  const server = createServer((req, res) => {
    bank.fetches += 1;
    res.writeHead(200, {
      "Content-Type": "application/xml; charset=windows-1251",
    });
    res.end(document);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      bank.url = `http://127.0.0.1:${server.address().port}/scripts/XML_daily.asp`;
      bank.close = () => new Promise((done) => server.close(done));
      resolve(bank);
    }),
  );
}

let folder;
let model;
let bank;
let base;
const children = [];

async function startInstance(name, config) {
  const path = join(folder, `${name}.json`);
  await writeFile(path, JSON.stringify(config));
  const child = spawn(serverPath, ["--config", path], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  children.push(child);
  const log = [];
  const [, port] = await waitFor(
    child,
    log,
    /listening on http:\/\/127\.0\.0\.1:(\d+)/,
    name,
  );
  return { child, log, port: Number(port) };
}

before(async (t) => {
  if (!postgres) return;
  folder = await mkdtemp(join(tmpdir(), "dovrik-scale-"));
  model = await startModelStandIn();
  bank = await startBankStandIn();
  const nginxPort = await freePort();
  base = `http://127.0.0.1:${nginxPort}`;
  const limit = { per_minute: 100000, burst: 100000 };
  const config = {
    listen: { host: "127.0.0.1", port: 0 },
    public_base_url: base,
    allowed_hosts: [`127.0.0.1:${nginxPort}`],
    trusted_proxies: ["127.0.0.1"],
    data_dir: join(folder, "data"),
    database: { url: postgres, pool_size: 8 },
    crisis_contacts_file: join(repo, "server/data/crisis-contacts.json"),
    rates_fetch: { enabled: true, url: bank.url },
    ai: { base_url: model.url, model: "stand-in", daily_limit: dailyLimit },
    rate_limits: { sign_in_start: limit, poll: limit, confirm_page: limit },
    access_log: false,
  };
  // Started together, as a deployment starts them: the schema steps run once between them.
  const [one, two] = await Promise.all([
    startInstance("one", config),
    startInstance("two", config),
  ]);

  const nginxDir = join(folder, "nginx");
  await mkdir(join(nginxDir, "logs"), { recursive: true });
  await writeFile(
    join(nginxDir, "nginx.conf"),
    `daemon off;
master_process off;
pid ${nginxDir}/nginx.pid;
error_log ${nginxDir}/logs/error.log warn;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path ${nginxDir}/body;
    proxy_temp_path ${nginxDir}/proxy;
    fastcgi_temp_path ${nginxDir}/fastcgi;
    uwsgi_temp_path ${nginxDir}/uwsgi;
    scgi_temp_path ${nginxDir}/scgi;
    upstream dovrik_api {
        server 127.0.0.1:${one.port};
        server 127.0.0.1:${two.port};
        keepalive 8;
    }
    server {
        listen 127.0.0.1:${nginxPort};
        location / {
            proxy_pass http://dovrik_api;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host $http_host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
            add_header X-Upstream $upstream_addr always;
        }
    }
}
`,
  );
  const nginx = spawn(
    nginxPath,
    ["-p", nginxDir, "-c", join(nginxDir, "nginx.conf")],
    {
      stdio: ["ignore", "ignore", "pipe"],
    },
  );
  children.push(nginx);
  for (let i = 0; i < 100; i++) {
    if (
      await fetch(`${base}/geo`).then(
        () => true,
        () => false,
      )
    )
      return;
    await new Promise((r) => setTimeout(r, 100));
  }
  t.bail?.();
  throw new Error("nginx did not start");
});

after(async () => {
  for (const child of children) {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
    }
  }
  await model?.close();
  await bank?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

async function call(method, path, { body, bearer, form } = {}) {
  const headers = {};
  if (bearer) headers.Authorization = `Bearer ${bearer}`;
  let payload;
  if (form) {
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    payload = new URLSearchParams(form).toString();
  } else if (body !== undefined) {
    headers["Content-Type"] = "application/json";
    payload = JSON.stringify(body);
  }
  const res = await fetch(`${base}${path}`, { method, headers, body: payload });
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    // HTML pages
  }
  return {
    status: res.status,
    json,
    text,
    upstream: res.headers.get("x-upstream"),
  };
}

async function signIn(name) {
  const started = await call("POST", "/auth/telegram/start", {
    body: {
      device: { platform: "linux", app_version: "0.19.0" },
      consent: { age18: true, terms: true },
    },
  });
  assert.equal(started.status, 200, started.text);
  const page = new URL(started.json.start_url).pathname;
  const html = await call("GET", page);
  const secret = /name="secret" value="([^"]+)"/.exec(html.text)[1];
  const answered = await call("POST", page, {
    form: { secret, answer: "yes", name },
  });
  assert.equal(answered.status, 200, answered.text);
  const polled = await call("POST", "/auth/telegram/poll", {
    body: { poll_token: started.json.poll_token },
  });
  assert.equal(polled.status, 200, polled.text);
  return polled.json;
}

const skip = postgres
  ? false
  : "needs DOVRIK_TEST_POSTGRES_URL (scripts/with-postgres.sh)";

test(
  "sign-in through the balancer and /me answered by both instances",
  { skip },
  async () => {
    const session = await signIn("Anna");
    const upstreams = new Set();
    for (let i = 0; i < 6; i++) {
      const me = await call("GET", "/me", { bearer: session.access });
      assert.equal(me.status, 200);
      assert.equal(me.json.name, "Anna");
      upstreams.add(me.upstream);
    }
    assert.equal(
      upstreams.size,
      2,
      "nginx spread the requests over both instances",
    );
  },
);

test(
  "a refresh retried on the other instance gets the same pair",
  { skip },
  async () => {
    const session = await signIn("Boris");
    const first = await call("POST", "/auth/refresh", {
      body: { refresh: session.refresh },
    });
    assert.equal(first.status, 200);
    // Round robin: the retry lands on the other instance.
    const retry = await call("POST", "/auth/refresh", {
      body: { refresh: session.refresh },
    });
    assert.equal(retry.status, 200, retry.text);
    assert.notEqual(retry.upstream, first.upstream);
    assert.deepEqual(retry.json, first.json);
    const next = await call("POST", "/auth/refresh", {
      body: { refresh: first.json.refresh },
    });
    assert.equal(next.status, 200);
  },
);

test(
  "the AI daily limit is reached across both instances",
  { skip },
  async () => {
    const session = await signIn("Clara");
    const chat = { messages: [{ role: "user", text: "hello" }], lang: "en" };
    const answers = await Promise.all(
      Array.from({ length: dailyLimit + 3 }, () =>
        call("POST", "/support/chat", { body: chat, bearer: session.access }),
      ),
    );
    const statuses = answers.map((a) => a.status).sort();
    assert.equal(
      statuses.filter((s) => s === 200).length,
      dailyLimit,
      JSON.stringify(statuses),
    );
    assert.equal(answers.filter((a) => a.json?.error === "ai_limit").length, 3);
    assert.equal(new Set(answers.map((a) => a.upstream)).size, 2);
  },
);

test(
  "the rates are fetched once and served by both instances",
  { skip },
  async () => {
    let seen = new Set();
    for (let i = 0; i < 100 && seen.size < 2; i++) {
      const fx = await call("GET", "/fx?from=1970-01-01");
      if (fx.json?.rates?.some((r) => r.quote === "RUB" && r.rate === "80"))
        seen.add(fx.upstream);
      else seen = new Set();
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(seen.size, 2, "both instances serve the fetched rates");
    assert.equal(bank.fetches, 1);
  },
);
