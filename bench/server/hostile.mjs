// Holds connections to the server the way a hostile client does, until it is stopped:
// SLOW connections that send a request's headers one byte every 2 s, and IDLE ones that send
// nothing. A connection the server closes is opened again at once, so the counts stay up.
// Usage: node hostile.mjs HOST PORT SLOW IDLE
import net from "node:net";

const [host, portText, slowText, idleText] = process.argv.slice(2);
const port = Number(portText);
let stopping = false;
const sockets = new Set();
const opened = { slow: 0, idle: 0 };

function hold(kind) {
  if (stopping) return;
  const socket = net.connect({ host, port });
  sockets.add(socket);
  opened[kind] += 1;
  let timer = null;
  socket.on("connect", () => {
    if (kind !== "slow") return;
    const text = `GET /me HTTP/1.1\r\nHost: ${host}:${port}\r\nX-Padding: ${"a".repeat(4000)}\r\n\r\n`;
    let sent = 0;
    timer = setInterval(() => {
      if (sent < text.length) socket.write(text[sent++]);
    }, 2000);
  });
  socket.on("data", () => {});
  socket.on("error", () => {});
  socket.on("close", () => {
    clearInterval(timer);
    sockets.delete(socket);
    setTimeout(() => hold(kind), 10);
  });
}

for (let i = 0; i < Number(slowText); i += 1) hold("slow");
for (let i = 0; i < Number(idleText); i += 1) hold("idle");

process.on("SIGTERM", () => {
  stopping = true;
  for (const socket of sockets) socket.destroy();
  process.stderr.write(`hostile: opened ${opened.slow} slow and ${opened.idle} idle connections\n`);
  process.exit(0);
});
