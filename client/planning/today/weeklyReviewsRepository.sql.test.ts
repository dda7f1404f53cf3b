import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createWeeklyReviewsRepository } from "./weeklyReviewsRepository";

let db: TestDatabase;
let ids = 0;
const clock = { newId: () => `w-${++ids}`, now: () => "2026-03-10T08:00:00.000Z" };

beforeEach(async () => {
  db = await openMigratedDatabase();
  ids = 0;
});
afterEach(() => db.close());

describe("weekly reviews", () => {
  it("saving twice for one week keeps one row with the latest trimmed answers", async () => {
    const repo = createWeeklyReviewsRepository(db.adapter, clock);
    await repo.save("2026-03-09", { wins: " Ran 3 times ", lessons: "", focus: null });
    await repo.save("2026-03-09", { wins: "Ran", lessons: "  Slept late ", focus: "  " });
    await repo.save("2026-03-02", { wins: "Earlier", lessons: null, focus: null });
    expect(
      db.rows("SELECT week_start, wins, lessons, focus FROM weekly_reviews ORDER BY week_start"),
    ).toEqual([
      { week_start: "2026-03-02", wins: "Earlier", lessons: null, focus: null },
      { week_start: "2026-03-09", wins: "Ran", lessons: "Slept late", focus: null },
    ]);
    expect(await repo.forWeek("2026-03-09")).toMatchObject({ id: "w-1", wins: "Ran" });
    expect(await repo.forWeek("2026-03-16")).toBeNull();
  });

  it("leaves a soft-deleted review alone and starts a new one", async () => {
    const repo = createWeeklyReviewsRepository(db.adapter, clock);
    await repo.save("2026-03-09", { wins: "Old", lessons: null, focus: null });
    await db.adapter.execute("UPDATE weekly_reviews SET deleted_at = ? WHERE id = 'w-1'", [
      "2026-03-10T09:00:00.000Z",
    ]);
    await repo.save("2026-03-09", { wins: "New", lessons: null, focus: null });
    expect(await repo.forWeek("2026-03-09")).toMatchObject({ id: "w-2", wins: "New" });
    expect(db.rows("SELECT wins FROM weekly_reviews WHERE id = 'w-1'")).toEqual([{ wins: "Old" }]);
  });
});
