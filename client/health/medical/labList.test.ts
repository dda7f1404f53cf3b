import { describe, expect, it } from "vitest";
import { firstLines, labGroups } from "./labList";
import type { LabRow } from "./medicalModel";

let n = 0;
const lab = (date: string, panel: string, indicator: string, value: string): LabRow => ({
  id: `l${++n}`,
  date,
  panel,
  indicator,
  value,
  unit: null,
  ref_low: 120,
  ref_high: 160,
  lab: "Инвитро",
  note: null,
  created_at: `2026-01-01T00:00:${String(n).padStart(2, "0")}Z`,
  updated_at: "",
});

describe("labGroups", () => {
  const rows = [
    lab("2026-01-10", "ОАК", "Гемоглобин", "130"),
    lab("2026-03-10", "ОАК", "Гемоглобин", "118"),
    lab("2026-03-10", "Биохимия", "Ферритин", "20"),
    lab("2026-03-10", "ОАК", "Эритроциты", "4.5"),
    lab("2026-03-10", "ОАК", "Гемоглобин", "121"),
    lab("2026-02-01", "ОАК", "Гемоглобин", "165"),
  ];

  it("groups by date and test, newest first, with verdicts and the previous earlier value", () => {
    const groups = labGroups(rows);
    expect(groups.map((g) => `${g.date} ${g.panel}`)).toEqual([
      "2026-03-10 ОАК",
      "2026-03-10 Биохимия",
      "2026-02-01 ОАК",
      "2026-01-10 ОАК",
    ]);
    expect(
      groups[0]!.lines.map((l) => [l.row.indicator, l.row.value, l.verdict, l.previous]),
    ).toEqual([
      ["Гемоглобин", "118", "low", "165"],
      ["Эритроциты", "4.5", "low", null],
      ["Гемоглобин", "121", "normal", "165"],
    ]);
    expect(groups[2]!.lines[0]).toMatchObject({ verdict: "high", previous: "130" });
    expect(groups[3]!.lines[0]!.previous).toBeNull();
  });

  it("searches parameter and test names without regard to case, keeping the previous value", () => {
    const groups = labGroups(rows, "  гемо ");
    expect(groups.flatMap((g) => g.lines.map((l) => l.row.value))).toEqual([
      "118",
      "121",
      "165",
      "130",
    ]);
    expect(labGroups(rows, "биохим").map((g) => g.panel)).toEqual(["Биохимия"]);
    expect(labGroups(rows, "нет такого")).toEqual([]);
  });
});

describe("firstLines", () => {
  it("shows whole groups until the line count is reached", () => {
    const rows = ["2026-03-10", "2026-03-10", "2026-03-09", "2026-03-08"].map((date, i) =>
      lab(date, "ОАК", `П${i}`, "1"),
    );
    const groups = labGroups(rows);
    expect(firstLines(groups, 1)).toMatchObject({ shown: [groups[0]], more: true });
    expect(firstLines(groups, 3).shown).toHaveLength(2);
    expect(firstLines(groups, 4)).toMatchObject({ shown: groups, more: false });
    expect(firstLines([], 4)).toEqual({ shown: [], more: false });
  });
});
