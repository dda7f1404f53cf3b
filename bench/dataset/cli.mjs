#!/usr/bin/env node
// Prints the ten-year life: a count per table, the SQL script, or the rows as JSON.
// Usage: node bench/dataset/cli.mjs [summary|sql|json] [--seed TEXT] [--today YYYY-MM-DD] [--years N]
import { parseArgs } from "node:util";
import { DEFAULT_SEED, generateLife, lifeCounts, lifeSql, todayIn } from "./index.mjs";
import { lastYears } from "./span.mjs";

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    seed: { type: "string", default: DEFAULT_SEED },
    today: { type: "string" },
    years: { type: "string", default: "10" },
  },
});
const format = positionals[0] ?? "summary";
const life = lastYears(
  generateLife({ seed: values.seed, today: values.today ?? todayIn("UTC") }),
  Number(values.years),
);

if (format === "sql") {
  process.stdout.write(lifeSql(life));
} else if (format === "json") {
  process.stdout.write(`${JSON.stringify(life)}\n`);
} else if (format === "summary") {
  console.log(`${life.years ?? 10}-year life, seed "${life.seed}", ending ${life.today}:`);
  for (const [table, { rows, live }] of Object.entries(lifeCounts(life))) {
    console.log(`  ${table.padEnd(20)} ${String(rows).padStart(7)} rows  ${String(live).padStart(7)} live`);
  }
} else {
  console.error(`unknown format ${format}: summary, sql or json`);
  process.exitCode = 2;
}
