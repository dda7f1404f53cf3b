// Signs users in through the server's HTTP API (Telegram flow with the confirmation page) and
// prints one line per sign-in: "<access> <refresh>".
// Usage: node sign-in.mjs BASE_URL COUNT
const [base, countText] = process.argv.slice(2);
const count = Number(countText ?? 1);
const json = { 'content-type': 'application/json' };

async function signIn(index) {
  const start = await fetch(`${base}/auth/telegram/start`, {
    method: 'POST',
    headers: json,
    body: JSON.stringify({
      device: { platform: 'linux', app_version: 'bench' },
      consent: { age18: true, terms: true },
    }),
  }).then((r) => r.json());
  const page = await fetch(start.start_url).then((r) => r.text());
  const secret = /name="secret" value="([^"]+)"/.exec(page)?.[1];
  if (!secret) throw new Error('the confirmation page carries no secret');
  const confirmed = await fetch(start.start_url, {
    method: 'POST',
    body: new URLSearchParams({ secret, answer: 'yes', name: `bench-user-${index % 4}` }),
  });
  if (!confirmed.ok) throw new Error(`confirmation answered ${confirmed.status}`);
  const answer = await fetch(`${base}/auth/telegram/poll`, {
    method: 'POST',
    headers: json,
    body: JSON.stringify({ poll_token: start.poll_token }),
  }).then((r) => r.json());
  if (!answer.access) throw new Error(`poll answered ${JSON.stringify(answer)}`);
  return `${answer.access} ${answer.refresh}`;
}

const lines = [];
for (let i = 0; i < count; i += 1) lines.push(await signIn(i));
process.stdout.write(`${lines.join('\n')}\n`);
