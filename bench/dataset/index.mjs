// The ten-year life that every benchmark measures against: one seeded generator, one module
// per domain (domains/*.mjs), written through the host's bridge into a real SQLCipher file or
// emitted as SQL or JSON.
// Invariants: the same seed and the same `today` give the same rows, byte for byte; the
// reference volumes hold whatever `today` is; a domain draws from a random source of its own,
// so adding a domain, or draws to one, never changes the rows of another.
import { tenYears } from "./calendar.mjs";
import { businessDomain } from "./domains/business.mjs";
import { calendarDomain } from "./domains/calendar.mjs";
import { financeDomain } from "./domains/finance.mjs";
import { goalsDomain } from "./domains/goals.mjs";
import { habitsDomain } from "./domains/habits.mjs";
import { healthDomain } from "./domains/health.mjs";
import { medicalDomain } from "./domains/medical.mjs";
import { tasksDomain } from "./domains/tasks.mjs";
import { journalsDomain } from "./domains/journals.mjs";
import { companionDomain } from "./domains/companion.mjs";
import { createIdSource } from "./ids.mjs";
import { createRandom } from "./random.mjs";
import { insertStatements, runStatements } from "../../e2e/support/seed.mjs";

/**
 * In generation order: a domain may read the rows of the domains before it (habits and health
 * follow the goals that link to them). A new domain is one module here.
 */
export const DOMAINS = [
  goalsDomain,
  habitsDomain,
  healthDomain,
  tasksDomain,
  financeDomain,
  journalsDomain,
  businessDomain,
  calendarDomain,
  companionDomain,
  medicalDomain,
];

/** Live rows of ten years, the figures the benchmarks' goals are stated against. */
export const VOLUMES = {
  goals: 2000,
  goal_values: 20000,
  goal_milestones: 5000,
  tasks: 5000,
  fin_transactions: 30000,
  diary_entries: 3650,
  journal_notes: 2000,
  business_records: 1800,
  calendar_events: 5200,
  support_chats: 200,
  support_messages: 20000,
  health_labs: 5000,
};

export const DEFAULT_SEED = "dovrik-ten-years";

/** Today's date in a time zone, as the interface reckons its local day. */
export function todayIn(timeZone) {
  return new Intl.DateTimeFormat("en-CA", { timeZone }).format(new Date());
}

/** The rows of every table of every domain, keyed by table, in insertion order. */
export function generateLife({
  seed = DEFAULT_SEED,
  today = todayIn("UTC"),
  volumes = VOLUMES,
} = {}) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(today))
    throw new Error(`today must be YYYY-MM-DD, not ${today}`);
  const timeline = tenYears(today);
  const tables = {};
  for (const domain of DOMAINS) {
    const random = createRandom(`${seed}/${domain.name}`);
    const newId = createIdSource(random.fork("ids"));
    const produced = domain.generate({
      random,
      timeline,
      volumes,
      rows: tables,
      newId,
    });
    for (const table of domain.tables) tables[table] = produced[table] ?? [];
  }
  return { seed, today, tables };
}

export function lifeStatements(life) {
  return Object.entries(life.tables).flatMap(([table, rows]) =>
    insertStatements(table, rows),
  );
}

/** Writes the life into the account database that the host has open, in batches. */
export async function writeLife(bridge, life, { chunk = 2000 } = {}) {
  await runStatements(bridge, lifeStatements(life), chunk);
}

/** Rows per table, and of them those not soft-deleted. */
export function lifeCounts(life) {
  return Object.fromEntries(
    Object.entries(life.tables).map(([table, rows]) => [
      table,
      {
        rows: rows.length,
        live: rows.filter(
          (r) => r.deleted_at === undefined || r.deleted_at === null,
        ).length,
      },
    ]),
  );
}

function sqlLiteral(value) {
  if (value === null || value === undefined) return "NULL";
  if (typeof value === "number") {
    if (!Number.isFinite(value))
      throw new Error(`not a finite number: ${value}`);
    return String(value);
  }
  return `'${String(value).replaceAll("'", "''")}'`;
}

/** The life as one SQL script (a transaction of plain INSERTs), for tools that take SQL. */
export function lifeSql(life) {
  const lines = [
    `-- Dovrik ten-year life, seed ${life.seed}, ending ${life.today}`,
    "BEGIN;",
  ];
  for (const { sql, params } of lifeStatements(life)) {
    let i = 0;
    lines.push(`${sql.replace(/\?/g, () => sqlLiteral(params[i++]))};`);
  }
  lines.push("COMMIT;");
  return `${lines.join("\n")}\n`;
}
