import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "../testing/sqliteAdapter";
import { parseOverloadHours, readShowNoGoal } from "./calendarSettings";
import { defaultOf, isDeviceLocalSetting, settingDefaults } from "./defaults";
import { createSettingsRepository } from "./settingsRepository";
import { effectiveTimeZone } from "./timeZone";

describe("settings repository", () => {
  let db: TestDatabase;
  beforeEach(async () => {
    db = await openMigratedDatabase();
  });
  afterEach(() => db.close());

  const store = (key: string, value: string) =>
    db.adapter.execute("INSERT INTO settings (key, value) VALUES (?, ?)", [key, value]);

  it("reads a stored JSON value", async () => {
    await store("today.focus", '{"date":"2025-01-01","ids":["a"]}');
    expect(await createSettingsRepository(db.adapter).get("today.focus")).toEqual({
      date: "2025-01-01",
      ids: ["a"],
    });
  });

  it.each([
    ["no row", null, "calendar.view", "week"],
    ["unparsable text", "{oops", "calendar.view", "week"],
    ["a stored false", "false", "calendar.show_no_goal", false],
    ["a stored null", "null", "goals.view", null],
    ["an unknown key without a row", null, "no.such.key", undefined],
  ])("with %s gives the right value", async (_name, stored, key, expected) => {
    if (stored !== null) await store(key, stored);
    expect(await createSettingsRepository(db.adapter).get(key)).toEqual(expected);
  });

  it("leaves an unreadable value as it is", async () => {
    await store("calendar.view", "{oops");
    await createSettingsRepository(db.adapter).get("calendar.view");
    expect(db.rows("SELECT value FROM settings")).toEqual([{ value: "{oops" }]);
  });

  it("stores JSON text with one row per key, the latest value winning", async () => {
    const repo = createSettingsRepository(db.adapter);
    await repo.set("user.tz", "Europe/Warsaw");
    await repo.set("user.tz", "Asia/Tbilisi");
    await repo.set("today.focus", { date: "2025-03-01", ids: ["t1"] });
    expect(db.rows("SELECT key, value FROM settings ORDER BY key")).toEqual([
      { key: "today.focus", value: '{"date":"2025-03-01","ids":["t1"]}' },
      { key: "user.tz", value: '"Asia/Tbilisi"' },
    ]);
    expect(await repo.get("user.tz")).toBe("Asia/Tbilisi");
  });

  it("keeps a stored value equal to the default as a row of its own", async () => {
    const repo = createSettingsRepository(db.adapter);
    await repo.set("calendar.view", "week");
    expect(db.rows("SELECT value FROM settings WHERE key = 'calendar.view'")).toEqual([
      { value: '"week"' },
    ]);
  });

  it("hands out copies of defaults, so callers cannot change the table", async () => {
    const repo = createSettingsRepository(db.adapter);
    const tags = (await repo.get("support.activity_tags")) as string[];
    tags.push("мусор");
    expect(await repo.get("support.activity_tags")).toEqual(
      settingDefaults["support.activity_tags"],
    );
  });

  it("every default survives a JSON round trip unchanged", () => {
    for (const key of Object.keys(settingDefaults)) {
      const value = defaultOf(key);
      expect(JSON.parse(JSON.stringify(value)), key).toEqual(value);
    }
  });
});

describe("the main currency after an upgrade", () => {
  async function upgradedWith(statements: string[]) {
    const db = await openMigratedDatabase({ upTo: 23 });
    try {
      for (const sql of statements) await db.adapter.execute(sql);
      db.upgrade();
      return await createSettingsRepository(db.adapter).get("finance.main_currency");
    } finally {
      db.close();
    }
  }
  const stamp = "'2024-05-01T10:00:00.000Z', '2024-05-01T10:00:00.000Z'";

  it.each([
    ["no money records", [], "USD"],
    [
      "a business",
      [
        `INSERT INTO businesses (id, title, currency, created_at, updated_at) VALUES ('b', 'Кофейня', 'RUB', ${stamp})`,
      ],
      "RUB",
    ],
    [
      "a transaction",
      [
        `INSERT INTO fin_categories (id, kind, name, created_at, updated_at) VALUES ('c', 'expense', 'Еда', ${stamp})`,
        "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, created_at, updated_at) " +
          `VALUES ('t', 'expense', 15000, 'RUB', '2024-05-01', 'c', ${stamp})`,
      ],
      "RUB",
    ],
    [
      "a currency the user chose",
      [
        `INSERT INTO businesses (id, title, currency, created_at, updated_at) VALUES ('b', 'Кофейня', 'EUR', ${stamp})`,
        `INSERT INTO settings (key, value) VALUES ('finance.main_currency', '"EUR"')`,
      ],
      "EUR",
    ],
  ])("with %s", async (_name, statements, currency) => {
    expect(await upgradedWith(statements)).toBe(currency);
  });
});

describe("setting rules", () => {
  it.each([
    ["0", null],
    ["25", null],
    ["1", 1],
    ["24", 24],
    [" 8 ", 8],
    ["7.5", null],
    ["", null],
    ["1e1", null],
  ])("overload field text %j stores %j", (text, expected) => {
    expect(parseOverloadHours(text)).toBe(expected);
  });

  it("shows the no-goal mark unless false is stored", () => {
    expect([true, null, "x", undefined, false].map(readShowNoGoal)).toEqual([
      true,
      true,
      true,
      true,
      false,
    ]);
  });

  it("an empty user.tz means the system zone", () => {
    expect(effectiveTimeZone("", "Europe/Berlin")).toBe("Europe/Berlin");
    expect(effectiveTimeZone("Asia/Tbilisi", "Europe/Berlin")).toBe("Asia/Tbilisi");
  });

  it("keeps gcal. and sync. keys on the device", () => {
    expect(["gcal.connected", "sync.cursor", "user.tz"].map(isDeviceLocalSetting)).toEqual([
      true,
      true,
      false,
    ]);
  });
});
