import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createFinanceRepositories } from "./financeRepositories";
import { loadFinanceBase } from "./loadFinance";

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
});
afterEach(() => db.close());

describe("loadFinanceBase", () => {
  it("creates the defaults in the main currency on first use only, never after all were deleted", async () => {
    const settings = createSettingsRepository(db.adapter);
    await settings.set("finance.main_currency", "PLN");
    const repositories = createFinanceRepositories(db.adapter, settings);
    const first = await loadFinanceBase(repositories);
    expect(first.main).toBe("PLN");
    expect(first.categories).toHaveLength(19);
    expect(first.accounts.map((a) => [a.id, a.currency])).toEqual([["def-acc-main", "PLN"]]);

    await db.adapter.execute("UPDATE fin_categories SET deleted_at = '2026-01-01T00:00:00.000Z'");
    expect((await loadFinanceBase(repositories)).categories).toEqual([]);
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_categories")).toEqual([{ n: 19 }]);
  });
});
