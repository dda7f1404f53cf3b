import { describe, expect, it } from "vitest";
import { dosesFrom, dosesOn, isDoseDay, parseIntakeTimes } from "./doseSchedule";
import type { Med } from "./medicalModel";

const med = (name: string, patch: Partial<Med> = {}): Med => ({
  id: `med-${name}`,
  name,
  dose: null,
  times: ["08:00"],
  every_days: 1,
  start_date: "2026-03-01",
  end_date: null,
  with_food: null,
  note: null,
  remind: false,
  created_at: "",
  updated_at: "",
  ...patch,
});

describe("parseIntakeTimes", () => {
  it.each([
    ["8:00, 20.30; 08:00 25:00", ["08:00", "20:30"]],
    ["", []],
    ["23:59 0:00 24:00 12:60", ["00:00", "23:59"]],
    ["8:5 8:005 123:00 ab:cd", []],
    ["21:00\n7.15", ["07:15", "21:00"]],
  ] as const)("%j gives %j", (text, times) => {
    expect(parseIntakeTimes(text)).toEqual(times);
  });
});

describe("isDoseDay", () => {
  const everyThird = med("A", { every_days: 3, end_date: "2026-03-31" });
  it.each([
    ["2026-02-28", false],
    ["2026-03-01", true],
    ["2026-03-02", false],
    ["2026-03-03", false],
    ["2026-03-04", true],
    ["2026-03-07", true],
    ["2026-03-31", true],
    ["2026-04-03", false],
  ] as const)("every 3 days from 03-01 to 03-31: %s is %s", (date, expected) => {
    expect(isDoseDay(everyThird, date)).toBe(expected);
  });

  it("takes every day within the dates when the interval is one day", () => {
    const daily = med("B", { start_date: "2026-03-01", end_date: "2026-03-01" });
    expect([isDoseDay(daily, "2026-03-01"), isDoseDay(daily, "2026-03-02")]).toEqual([true, false]);
  });

  it("counts across a month and a leap day", () => {
    const weekly = med("C", { every_days: 7, start_date: "2028-02-25" });
    expect(isDoseDay(weekly, "2028-03-03")).toBe(true);
    expect(isDoseDay(weekly, "2028-03-02")).toBe(false);
  });
});

describe("dosesOn and dosesFrom", () => {
  const meds = [
    med("Омега", { times: ["20:00", "08:00"] }),
    med("Аспирин", { times: ["08:00"] }),
    med("Железо", { every_days: 2, times: ["13:00"] }),
    med("Курс", { end_date: "2026-03-01", times: ["07:00"] }),
  ];

  it("lists the day's doses by time, then by name", () => {
    const doses = dosesOn(meds, "2026-03-02").map((d) => `${d.time} ${d.med.name}`);
    expect(doses).toEqual(["08:00 Аспирин", "08:00 Омега", "20:00 Омега"]);
  });

  it("gives nothing on a day before every start", () => {
    expect(dosesOn(meds, "2026-02-01")).toEqual([]);
  });

  it("covers consecutive days with their dates", () => {
    const doses = dosesFrom(meds, "2026-03-01", 3);
    expect(doses.filter((d) => d.med.name === "Железо").map((d) => d.date)).toEqual([
      "2026-03-01",
      "2026-03-03",
    ]);
    expect(doses.filter((d) => d.med.name === "Курс")).toHaveLength(1);
    expect(doses).toHaveLength(3 * 3 + 2 + 1);
  });
});
