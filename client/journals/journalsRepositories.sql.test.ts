import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createJournalsRepositories, type JournalsRepositories } from "./journalsRepositories";

// The diary and journals repositories against a database built from the host's migrations.

let db: TestDatabase;
let repos: JournalsRepositories;
let ids: number;

beforeEach(async () => {
  db = await openMigratedDatabase();
  ids = 0;
  let tick = Date.parse("2026-12-01T08:00:00.000Z");
  repos = createJournalsRepositories(
    db.adapter,
    { get: () => Promise.resolve(undefined), set: () => Promise.resolve() },
    {
      newId: () => `id-${String(++ids).padStart(3, "0")}`,
      now: () => new Date((tick += 1000)).toISOString(),
    },
  );
});
afterEach(() => db.close());

const entry = (date: string, mood: 1 | 2 | 3 | 4 | 5 | null, tags: string[] = [], text = "") =>
  repos.diary.create({ date, text: text || null, mood, emotions: [], tags });

describe("diary", () => {
  it("stores a mood-only entry with null text and lists newest first", async () => {
    await entry("2026-12-01", 4);
    await repos.diary.create({
      date: "2026-12-02",
      text: "прогулка",
      mood: null,
      emotions: ["радость"],
      tags: ["прогулка"],
    });
    const listed = await repos.diary.list(200);
    expect(listed.map((e) => [e.date, e.text, e.mood, e.emotions, e.tags])).toEqual([
      ["2026-12-02", "прогулка", null, ["радость"], ["прогулка"]],
      ["2026-12-01", null, 4, [], []],
    ]);
  });

  it("averages a day's moods: 2 and 5 give one point 3.5; deleted and mood-less entries are left out", async () => {
    await entry("2026-12-01", 2, ["спорт"]);
    await entry("2026-12-01", 5, ["чтение", "спорт"]);
    await entry("2026-12-01", null, ["прогулка"]);
    const gone = await entry("2026-12-02", 1);
    await repos.diary.softDelete(gone.id);
    await entry("2026-12-03", 3);
    await entry("2026-12-05", 4);
    expect(await repos.diary.moodSeries("2026-12-01", "2026-12-04")).toEqual([
      { date: "2026-12-01", mood: 3.5 },
      { date: "2026-12-03", mood: 3 },
    ]);
    expect(await repos.diary.daysBetween("2026-12-01", "2026-12-03")).toEqual([
      { date: "2026-12-01", mood: 3.5, tags: ["спорт", "чтение", "прогулка"] },
      { date: "2026-12-03", mood: 3, tags: [] },
    ]);
  });

  it("applies one bot item once, even after its entry was deleted", async () => {
    expect(await repos.diary.addFromBot("inbox-1", "2026-12-01", 3, "устал")).toBe(true);
    expect(await repos.diary.addFromBot("inbox-1", "2026-12-01", 3, "устал")).toBe(false);
    const [made] = await repos.diary.list(10);
    expect(made).toMatchObject({ origin: "bot", originRef: "inbox-1", text: "устал", mood: 3 });
    await repos.diary.softDelete(made!.id);
    expect(await repos.diary.addFromBot("inbox-1", "2026-12-01", 3)).toBe(false);
    expect(await repos.diary.list(10)).toEqual([]);
  });

  it("reads an unreadable tags or emotions value as an empty list", async () => {
    await db.adapter.execute(
      `INSERT INTO diary_entries (id, date, mood, emotions, tags, created_at, updated_at)
       VALUES ('x', '2026-12-01', 3, 'not json', '{"a":1}', '2026-12-01T00:00:00.000Z', '2026-12-01T00:00:00.000Z')`,
    );
    expect((await repos.diary.list(1))[0]).toMatchObject({ emotions: [], tags: [] });
    expect(await repos.diary.daysBetween("2026-12-01", "2026-12-01")).toEqual([
      { date: "2026-12-01", mood: 3, tags: [] },
    ]);
  });

  it("reads workout dates from live activities only", async () => {
    const insert = (id: string, date: string, deleted: string | null) =>
      db.adapter.execute(
        `INSERT INTO health_activity (id, date, type, created_at, updated_at, deleted_at)
         VALUES (?, ?, 'run', '2026-12-01T00:00:00.000Z', '2026-12-01T00:00:00.000Z', ?)`,
        [id, date, deleted],
      );
    await insert("a", "2026-12-01", null);
    await insert("b", "2026-12-01", null);
    await insert("c", "2026-12-02", "2026-12-02T00:00:00.000Z");
    await insert("d", "2026-12-09", null);
    expect(await repos.workouts.activityDates("2026-12-01", "2026-12-05")).toEqual(["2026-12-01"]);
  });
});

describe("journals", () => {
  it("lists the three built-in journals and puts a custom one after the largest sort", async () => {
    const builtIn = await repos.journals.list();
    expect(builtIn.map((j) => [j.id, j.kind, j.sort, j.icon])).toEqual([
      ["def-journal-relationships", "relationships", 1, "heart"],
      ["def-journal-friends", "friends", 2, "users"],
      ["def-journal-travel", "travel", 3, "plane"],
    ]);
    const custom = await repos.journals.createCustom("  Сны  ", "moon");
    expect(custom).toMatchObject({
      kind: "custom",
      title: "Сны",
      icon: "moon",
      sort: 4,
      hidden: false,
    });
  });

  it("hides a journal from the navigation list but keeps it in the full one", async () => {
    await repos.journals.setHidden("def-journal-friends", true);
    expect((await repos.journals.list(false)).map((j) => j.id)).toEqual([
      "def-journal-relationships",
      "def-journal-travel",
    ]);
    expect(await repos.journals.list()).toHaveLength(3);
  });

  it("deletes a custom journal with its notes and leaves a built-in one alone", async () => {
    const custom = await repos.journals.createCustom("Идеи", "star");
    const note = (journalId: string, text: string) =>
      repos.journals.addEntry({
        journalId,
        date: "2026-12-01",
        title: null,
        text,
        mood: null,
        about: null,
        tags: [],
      });
    await note(custom.id, "первая");
    await note(custom.id, "вторая");
    await note("def-journal-travel", "Гданьск");
    await repos.journals.removeCustom(custom.id);
    await repos.journals.removeCustom("def-journal-travel");
    const live = await db.adapter.query(
      "SELECT journal_id FROM journal_notes WHERE deleted_at IS NULL",
    );
    expect(live).toEqual([{ journal_id: "def-journal-travel" }]);
    expect((await repos.journals.list()).map((j) => j.id)).toEqual([
      "def-journal-relationships",
      "def-journal-friends",
      "def-journal-travel",
    ]);
  });

  it("searches title, text, about and tags ignoring case in Cyrillic and Polish", async () => {
    const add = (
      values: { title?: string; text?: string; about?: string; tags?: string[] },
      date: string,
    ) =>
      repos.journals.addEntry({
        journalId: "def-journal-friends",
        date,
        title: values.title ?? null,
        text: values.text ?? "",
        mood: 4,
        about: values.about ?? null,
        tags: values.tags ?? [],
      });
    await add({ text: "Кофе", about: "Anna" }, "2026-12-01");
    await add({ title: "Встреча с ОЛЕГОМ", text: "" }, "2026-12-02");
    await add({ text: "Spacer nad Wisłą", tags: ["ŁÓDŹ"] }, "2026-12-03");
    const found = async (search: string) =>
      (await repos.journals.listEntries("def-journal-friends", search)).map((n) => n.date);
    expect(await found("anna")).toEqual(["2026-12-01"]);
    expect(await found("  олегом ")).toEqual(["2026-12-02"]);
    expect(await found("wisł")).toEqual(["2026-12-03"]);
    expect(await found("łódź")).toEqual(["2026-12-03"]);
    expect(await found("")).toEqual(["2026-12-03", "2026-12-02", "2026-12-01"]);
  });

  it("updates a note's fields and tags", async () => {
    const made = await repos.journals.addEntry({
      journalId: "def-journal-travel",
      date: "2026-12-01",
      title: "Краков",
      text: "поезд",
      mood: 3,
      about: null,
      tags: ["trip"],
    });
    const updated = await repos.journals.updateEntry(made.id, { mood: 5, tags: ["trip", "food"] });
    expect(updated).toMatchObject({
      title: "Краков",
      text: "поезд",
      mood: 5,
      tags: ["trip", "food"],
    });
    await repos.journals.removeEntry(made.id);
    expect(await repos.journals.listEntries("def-journal-travel")).toEqual([]);
  });
});
