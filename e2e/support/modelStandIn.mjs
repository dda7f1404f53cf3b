// A stand-in for a language model server, for the end-to-end tests of the Companion page and the
// assistant buttons. It speaks the OpenAI chat-completions protocol on a free loopback port, as
// the reference server's `ai.base_url` expects (POST {url}/chat/completions):
//
//   const model = await startModelStandIn();
//   const server = await startServer({ allowedOrigins, ai: { base_url: model.url, model: "stand-in" } });
//   ...
//   model.setMode("fail");   // every answer is 503: the server reports "ai_error" ("перегружен")
//   model.setMode("ok");     // valid answers again
//   model.requests           // the request bodies received, newest last
//   await model.close();
//
// Answers:
// - the support chat (schema "support_chat"): { reply: `${CHAT_REPLY} (${n})`, crisis } where n
//   counts the conversation's messages; crisis is true when the last user message contains
//   CRISIS_PHRASE. (The server flags explicit crisis phrases itself as well.)
// - each helper role (schema name = role): a fixed valid result object, ROLE_RESULTS[role];
//   day_planner places its first task, when the request has one, into the first free window.
// Modes: "ok" (default), "fail" (503 to everything), "malformed" (an answer that is not JSON).
import { createServer } from "node:http";

export const CHAT_REPLY = "I hear you. Let's take one small step together.";
export const CRISIS_PHRASE = "stand-in crisis";

export const ROLE_RESULTS = {
  smart_coach: {
    summary: "The goal is clear but needs a number and a date.",
    criteria: [
      { letter: "S", ok: true, note: "Specific enough." },
      { letter: "M", ok: false, note: "Add a measure." },
      { letter: "A", ok: true, note: "Achievable." },
      { letter: "R", ok: true, note: "Relevant." },
      { letter: "T", ok: false, note: "Add a due date." },
    ],
    rewrites: [
      {
        title: "Run 100 km by the end of the month",
        description: "Three runs a week.",
        metric_unit: "km",
        target_value: 100,
        due_date: "2030-01-31",
      },
    ],
  },
  goal_decompose: {
    subgoals: [
      { title: "First step", description: "Start small.", due_date: null, metric_unit: null, target_value: null },
      { title: "Second step", description: "Keep going.", due_date: null, metric_unit: "times", target_value: 10 },
    ],
  },
  day_planner: { note: "A calm day with one focused block.", plan: [], skipped: [] },
  health_doc: {
    urgent: false,
    summary: "The results are within the reference ranges.",
    findings: ["Haemoglobin is normal."],
    labs: [
      {
        date: "2030-01-10",
        panel: "Blood count",
        indicator: "Haemoglobin",
        value: 140,
        unit: "g/L",
        ref_low: 120,
        ref_high: 160,
        lab: "Stand-in Lab",
      },
    ],
    visit: null,
    disclaimer: "This is not medical advice.",
  },
  health_qa: {
    urgent: false,
    answer: "Ferritin shows your iron stores; a therapist can explain your result.",
    disclaimer: "This is general information, not medical advice.",
  },
  business_manager: {
    dynamics: "Revenue grows slowly while costs stay flat.",
    observations: ["Costs are stable."],
    questions: ["Which channel brings the most customers?"],
  },
};

function text(content) {
  if (typeof content === "string") return content;
  if (Array.isArray(content)) return content.map((part) => part?.text ?? "").join("\n");
  return "";
}

// The role from the schema name the server puts into response_format, else from the system
// prompt (servers configured without structured output).
function roleOf(body) {
  const name = body?.response_format?.json_schema?.name;
  if (typeof name === "string") return name;
  const system = text(body?.messages?.find((m) => m.role === "system")?.content);
  if (system.includes("companion")) return "support_chat";
  return Object.keys(ROLE_RESULTS).find((role) => system.includes(role)) ?? "support_chat";
}

function requestData(body) {
  const user = text(body?.messages?.findLast((m) => m.role === "user")?.content);
  const start = user.indexOf("{");
  try {
    return start >= 0 ? JSON.parse(user.slice(start, user.lastIndexOf("}") + 1)) : {};
  } catch {
    return {};
  }
}

function resultFor(body) {
  const role = roleOf(body);
  if (role === "support_chat") {
    const turns = (body.messages ?? []).filter((m) => m.role !== "system");
    const last = text(turns.at(-1)?.content);
    return { reply: `${CHAT_REPLY} (${turns.length})`, crisis: last.toLowerCase().includes(CRISIS_PHRASE) };
  }
  const result = structuredClone(ROLE_RESULTS[role] ?? {});
  if (role === "day_planner") {
    const data = requestData(body);
    const task = data.tasks?.[0];
    const window = data.free?.[0];
    if (task && window) {
      result.plan.push({
        title: task.title ?? "Task",
        start: window.start,
        end: window.end,
        reason: "Most important first.",
        task_id: task.id,
        goal_id: task.goal_id ?? null,
      });
      result.skipped = (data.tasks ?? []).slice(1).map((t) => t.id);
    }
  }
  return result;
}

/** Starts the stand-in on 127.0.0.1 with a free port. Returns { url, setMode, requests, close }. */
export async function startModelStandIn() {
  let mode = "ok";
  const requests = [];
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      let body = null;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString("utf8"));
      } catch {
        body = null;
      }
      if (body) requests.push(body);
      if (req.method !== "POST" || !req.url.endsWith("/chat/completions") || !body) {
        res.writeHead(404, { "content-type": "application/json" }).end('{"error":"not found"}');
        return;
      }
      if (mode === "fail") {
        res.writeHead(503, { "content-type": "application/json" }).end('{"error":"overloaded"}');
        return;
      }
      const content = mode === "malformed" ? "not json at all" : JSON.stringify(resultFor(body));
      res.writeHead(200, { "content-type": "application/json" }).end(
        JSON.stringify({
          id: "chatcmpl-stand-in",
          object: "chat.completion",
          model: body.model ?? "stand-in",
          choices: [{ index: 0, finish_reason: "stop", message: { role: "assistant", content } }],
        }),
      );
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/v1`,
    requests,
    setMode(next) {
      if (!["ok", "fail", "malformed"].includes(next)) throw new Error(`unknown mode ${next}`);
      mode = next;
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}
