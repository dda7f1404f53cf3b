import { describe, expect, it } from "vitest";
import { findGoalsByTitle, readGoalsSearch } from "./paletteEntries";

const goals = [
  { id: "a", title: "Пробежать 100 км" },
  { id: "b", title: "Run a marathon" },
  { id: "c", title: "Прочитать 12 книг" },
  ...Array.from({ length: 12 }, (_, i) => ({ id: `r${i}`, title: `Read book ${i}` })),
];

describe("goals in the palette", () => {
  it.each([
    ["  ПРОБЕЖ ", ["a"]],
    ["run", ["b"]],
    ["12", ["c"]],
    ["", []],
    ["   ", []],
    ["nothing like it", []],
  ])("%j finds %j", (query, ids) => {
    expect(findGoalsByTitle(goals, query).map((goal) => goal.id)).toEqual(ids);
  });

  it("shows a handful for a short query", () => {
    expect(findGoalsByTitle(goals, "read")).toHaveLength(8);
  });

  it.each([
    [{ open: "g1" }, { open: "g1" }],
    [{ open: "" }, {}],
    [{ open: 5 }, {}],
    [{}, {}],
  ])("reads the goals page search %j as %j", (raw, read) => {
    expect(readGoalsSearch(raw)).toEqual(read);
  });
});
