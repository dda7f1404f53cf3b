import { describe, expect, it } from "vitest";
import { moveEach } from "./moveUnfinished";

describe("moveEach", () => {
  it("counts only the tasks really moved and stops at the first failure", async () => {
    const moved: string[] = [];
    const outcome = await moveEach(["a", "b", "c"], async (task) => {
      if (task === "b") throw new Error("database is locked");
      moved.push(task);
    });
    expect(outcome).toEqual({ moved: 1, total: 3, failed: true });
    expect(moved).toEqual(["a"]);
    expect(await moveEach(["a"], async () => undefined)).toEqual({
      moved: 1,
      total: 1,
      failed: false,
    });
  });
});
