import { describe, expect, it } from "vitest";
import { recordingAdapter } from "../testing/recordingAdapter";
import { parseOverloadHours, readShowNoGoal } from "./calendarSettings";
import { defaultOf, isDeviceLocalSetting, settingDefaults } from "./defaults";
import { createSettingsRepository } from "./settingsRepository";
import { effectiveTimeZone } from "./timeZone";

describe("settings repository", () => {
  it("reads a stored JSON value", async () => {
    const db = recordingAdapter();
    db.answerQuery([{ value: '{"date":"2025-01-01","ids":["a"]}' }]);
    expect(await createSettingsRepository(db.adapter).get("today.focus")).toEqual({
      date: "2025-01-01",
      ids: ["a"],
    });
    expect(db.calls[0]).toMatchObject({
      sql: "SELECT value FROM settings WHERE key = ?",
      params: ["today.focus"],
    });
  });

  it.each([
    ["no row", [], "calendar.view", "week"],
    ["unparsable text", [{ value: "{oops" }], "calendar.view", "week"],
    ["a stored false", [{ value: "false" }], "calendar.show_no_goal", false],
    ["a stored null", [{ value: "null" }], "goals.view", null],
    ["an unknown key without a row", [], "no.such.key", undefined],
  ])("with %s gives the right value", async (_name, rows, key, expected) => {
    const db = recordingAdapter();
    db.answerQuery(rows);
    expect(await createSettingsRepository(db.adapter).get(key)).toEqual(expected);
  });

  it("hands out copies of defaults, so callers cannot change the table", async () => {
    const repo = createSettingsRepository(recordingAdapter().adapter);
    const tags = (await repo.get("support.activity_tags")) as string[];
    tags.push("мусор");
    expect(await repo.get("support.activity_tags")).toEqual(
      settingDefaults["support.activity_tags"],
    );
  });

  it("stores the JSON text with an upsert on the key", async () => {
    const db = recordingAdapter();
    await createSettingsRepository(db.adapter).set("user.tz", "Europe/Warsaw");
    expect(db.calls[0]).toEqual({
      kind: "execute",
      sql: "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      params: ["user.tz", '"Europe/Warsaw"'],
    });
  });

  it("every default survives a JSON round trip unchanged", () => {
    for (const key of Object.keys(settingDefaults)) {
      const value = defaultOf(key);
      expect(JSON.parse(JSON.stringify(value)), key).toEqual(value);
    }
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
