import { describe, expect, it } from "vitest";
import { recordingAdapter } from "@data/testing/recordingAdapter";
import { createProgressRepository } from "./progressRepository";
import { makeGoal } from "./testGoals";

describe("progress repository", () => {
  it("skips the bulk reads when every goal is classic", async () => {
    const db = recordingAdapter();
    const map = await createProgressRepository(db.adapter).progressMap([makeGoal({ id: "a" })]);
    expect(map.get("a")).toBe(0);
    expect(db.calls).toHaveLength(0);
  });

  it("plans rows only for goals whose rounded progress moved, and writes nothing for none", async () => {
    const db = recordingAdapter();
    db.answerQuery([
      { goal_id: "same", progress: 40, date: "2025-02-27" },
      { goal_id: "moved", progress: 10, date: "2025-02-27" },
    ]);
    const repository = createProgressRepository(db.adapter);
    const rows = await repository.plannedLog(
      "2025-03-01",
      new Map([
        ["same", 40.04],
        ["moved", 12.35],
        ["new", 0],
      ]),
    );
    expect(rows).toEqual([
      { goal_id: "moved", date: "2025-03-01", progress: 12.4 },
      { goal_id: "new", date: "2025-03-01", progress: 0 },
    ]);
    await repository.writeLog([]);
    expect(db.calls.filter((c) => c.kind === "execute")).toEqual([]);
  });
});
