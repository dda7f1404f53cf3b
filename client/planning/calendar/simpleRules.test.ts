import { RRule } from "rrule";
import { describe, expect, it } from "vitest";
import { parseRule } from "./recurrence";
import { simpleRuleDates } from "./simpleRules";

const DAY_MS = 86_400_000;
const DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"];

/** A small seeded generator, so a failure can be run again. */
function random(seed: number) {
  let state = seed >>> 0;
  return (n: number) => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state % n;
  };
}

const FREQS = ["DAILY", "WEEKLY", "MONTHLY", "YEARLY"];

function randomCase(next: (n: number) => number) {
  const freq = FREQS[next(4)]!;
  const parts = [`FREQ=${freq}`];
  if (next(2) === 0) parts.push(`INTERVAL=${1 + next(4)}`);
  if (freq === "DAILY" || freq === "WEEKLY") {
    const days = DAYS.filter(() => next(3) === 0);
    if (days.length > 0) parts.push(`BYDAY=${days.join(",")}`);
  } else {
    // Month days near both ends of the month, n-th weekdays, months of the year.
    const shape = next(3);
    if (shape === 0) {
      const days = [28, 29, 30, 31, -1, -2, 1, 15].filter(() => next(4) === 0);
      if (days.length > 0) parts.push(`BYMONTHDAY=${days.join(",")}`);
    } else if (shape === 1 && freq === "MONTHLY") {
      const days = DAYS.filter(() => next(4) === 0).map((d) => {
        const n = [0, 1, 2, 4, 5, -1, -2, -5][next(8)]!;
        return n === 0 ? d : `${n}${d}`;
      });
      if (days.length > 0) parts.push(`BYDAY=${days.join(",")}`);
    }
    if (freq === "YEARLY" && next(2) === 0) {
      const months = [1, 2, 3, 6, 11, 12].filter(() => next(3) === 0);
      if (months.length > 0) parts.push(`BYMONTH=${months.join(",")}`);
    }
  }
  if (next(3) === 0) parts.push(`WKST=${DAYS[next(7)]}`);
  if (next(4) === 0) parts.push(`COUNT=${next(80)}`);
  // Starts often fall on the month's last days, where short months bite.
  const startDay = next(2) === 0 ? 27 + next(5) : next(31);
  const start = Date.UTC(2020 + next(6), next(12), 1) + startDay * DAY_MS + next(96) * 15 * 60_000;
  if (next(3) === 0) {
    const until = new Date(start + next(900) * DAY_MS + next(86_400) * 1000);
    parts.push(`UNTIL=${until.toISOString().replace(/[-:]/g, "").slice(0, 15)}Z`);
  }
  const from = start + (next(1500) - 40) * DAY_MS + next(86_400) * 1000;
  const to = from + (1 + next(freq === "YEARLY" ? 800 : 100)) * DAY_MS;
  return {
    rule: parts.join(";"),
    dtstart: new Date(start),
    from: new Date(from),
    to: new Date(to),
  };
}

describe("common rules without rrule", () => {
  // rrule's side of the comparison takes seconds on a busy machine.
  it(
    "yields exactly rrule's dates for 6,000 random rules, starts and windows",
    { timeout: 60_000 },
    () => {
      const next = random(20261213);
      let withDates = 0;
      for (let i = 0; i < 6000; i += 1) {
        const { rule, dtstart, from, to } = randomCase(next);
        const options = parseRule(rule)!;
        const expected = new RRule({ ...options, dtstart, tzid: null }).between(from, to, true);
        const actual = simpleRuleDates(options, dtstart, from, to, 500);
        expect(
          actual?.map((d) => d.toISOString()),
          `${rule} from ${dtstart.toISOString()} in ${from.toISOString()}..${to.toISOString()}`,
        ).toEqual(expected.map((d) => d.toISOString()));
        if (expected.length > 0) withDates += 1;
      }
      // Most windows must hold dates, or the comparison proves little.
      expect(withDates).toBeGreaterThan(3000);
    },
  );

  it.each([
    "FREQ=WEEKLY;BYDAY=1MO",
    "FREQ=DAILY;BYHOUR=9,17",
    "FREQ=DAILY;BYMONTH=3",
    "FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=1",
    "FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=MO",
    "FREQ=MONTHLY;BYMONTH=3",
    "FREQ=YEARLY;BYDAY=20MO",
    "FREQ=HOURLY",
  ])("leaves %s to rrule", (rule) => {
    const at = new Date("2026-03-02T09:00:00Z");
    expect(
      simpleRuleDates(parseRule(rule)!, at, at, new Date("2026-04-01T00:00:00Z"), 500),
    ).toBeNull();
  });

  it("stops at the cap", () => {
    const at = new Date("2026-01-01T09:00:00Z");
    const dates = simpleRuleDates(
      parseRule("FREQ=DAILY")!,
      at,
      at,
      new Date("2027-01-01T00:00:00Z"),
      10,
    );
    expect(dates).toHaveLength(10);
  });
});
