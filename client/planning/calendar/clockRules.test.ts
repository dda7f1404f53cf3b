import { RRule } from "rrule";
import { describe, expect, it } from "vitest";
import { clockRuleDates } from "./clockRules";
import { parseRule } from "./recurrence";

/** A small seeded generator, so a failure can be run again. */
function random(seed: number) {
  let state = seed >>> 0;
  return (n: number) => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state % n;
  };
}

/** One value or more below `limit`, ascending (rrule keeps a BY list's order as given). */
const pick = (next: (n: number) => number, limit: number) =>
  [
    ...new Set([
      next(limit),
      ...[...Array(limit).keys()].filter(() => next(limit > 30 ? 12 : 4) === 0),
    ]),
  ]
    .sort((a, b) => a - b)
    .join(",");

function randomCase(next: (n: number) => number) {
  const freq = ["SECONDLY", "MINUTELY", "HOURLY", "DAILY"][next(4)]!;
  const parts = [`FREQ=${freq}`];
  if (next(2) === 0) parts.push(`INTERVAL=${1 + next(freq === "SECONDLY" ? 90 : 7)}`);
  if (freq === "DAILY") parts.push(`BYHOUR=${pick(next, 24)}`);
  if ((freq === "DAILY" || freq === "HOURLY") && next(2) === 0) {
    parts.push(`BYMINUTE=${pick(next, 60)}`);
  }
  if (freq !== "SECONDLY" && next(3) === 0) {
    parts.push(`BYSECOND=${pick(next, 60)}`);
  }
  if (next(3) === 0) parts.push(`COUNT=${next(400)}`);
  const start = Date.UTC(2020 + next(6), next(12), 1 + next(28), next(24), next(60), next(60));
  // Sub-daily rules filtered by hour (and minute), the start's own among the values so that
  // rrule, which steps until something matches, finds one soon.
  const at = new Date(start);
  if (freq !== "DAILY" && next(3) === 0) {
    parts.push(
      `BYHOUR=${[...new Set([at.getUTCHours(), ...pick(next, 24).split(",").map(Number)])].sort((a, b) => a - b).join(",")}`,
    );
  }
  if ((freq === "MINUTELY" || freq === "SECONDLY") && next(4) === 0) {
    parts.push(
      `BYMINUTE=${[...new Set([at.getUTCMinutes(), ...pick(next, 60).split(",").map(Number)])].sort((a, b) => a - b).join(",")}`,
    );
  }
  const scale = { SECONDLY: 1000, MINUTELY: 60_000, HOURLY: 3_600_000, DAILY: 86_400_000 }[freq]!;
  if (next(3) === 0) {
    const until = new Date(start + next(600) * scale);
    parts.push(`UNTIL=${until.toISOString().replace(/[-:]/g, "").slice(0, 15)}Z`);
  }
  const from = start + (next(400) - 40) * scale;
  const to = from + (1 + next(60)) * scale;
  return {
    rule: parts.join(";"),
    dtstart: new Date(start),
    from: new Date(from),
    to: new Date(to),
  };
}

describe("rules on the clock without rrule", () => {
  it("finds at once that a step never meets its filter, where rrule would step to the year 9999", () => {
    // Every 14 minutes from an even minute: a day is 1440 minutes, so the steps stay on even
    // minutes for good and never reach minute 1.
    const start = new Date("2026-03-02T09:00:00Z");
    const options = parseRule("FREQ=MINUTELY;INTERVAL=14;BYMINUTE=1")!;
    expect(
      clockRuleDates(options, start, start, new Date("2027-03-02T00:00:00Z"), start, 500, 2500),
    ).toEqual([]);
    // Every 7 minutes, kept at 09:xx: the steps stay on their grid from the start (rrule
    // loses it when it skips the hours the filter leaves out).
    const sevens = parseRule("FREQ=MINUTELY;INTERVAL=7;BYHOUR=9")!;
    const week = new Date("2026-03-09T09:00:00Z");
    const expected: string[] = [];
    for (let at = start.getTime(); at <= week.getTime(); at += 7 * 60_000) {
      if (new Date(at).getUTCHours() === 9) expected.push(new Date(at).toISOString());
    }
    expect(expected).toHaveLength(61);
    expect(
      clockRuleDates(sevens, start, start, week, start, 500, 2500)?.map((d) => d.toISOString()),
    ).toEqual(expected);
  });

  it(
    "yields exactly rrule's dates for 800 random rules, starts and windows",
    { timeout: 60_000 },
    () => {
      const next = random(20261214);
      let compared = 0;
      for (let i = 0; i < 800; i++) {
        const { rule, dtstart, from, to } = randomCase(next);
        const options = parseRule(rule)!;
        const expected = new RRule({ ...options, dtstart, tzid: null })
          .between(from, to, true)
          .map((d) => d.toISOString());
        const found = clockRuleDates(options, dtstart, from, to, from, 100_000, 100_000);
        compared += 1;
        expect({ rule, dtstart, from, dates: found?.map((d) => d.toISOString()) }).toEqual({
          rule,
          dtstart,
          from,
          dates: expected,
        });
      }
      expect(compared).toBe(800);
    },
  );

  it("leaves rules with day parts, or a daily rule at the start's time to others", () => {
    for (const rule of [
      "FREQ=HOURLY;BYDAY=MO",
      "FREQ=HOURLY;BYMONTH=2",
      "FREQ=DAILY",
      "FREQ=WEEKLY",
    ]) {
      const at = new Date("2026-03-02T09:00:00Z");
      expect(clockRuleDates(parseRule(rule)!, at, at, at, at, 10, 10)).toBeNull();
    }
  });
});
