import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import type { RepositoryClock } from "@data/tableRepository";
import { createMedicalRepository, type MedicalRepository, takenMark } from "./medicalRepository";

let db: TestDatabase;
let repo: MedicalRepository;
let tick = 0;
const clock: RepositoryClock = {
  newId: () => `id-${String(++tick).padStart(4, "0")}`,
  now: () => `2026-03-10T08:00:${String(tick % 60).padStart(2, "0")}.000Z`,
};

beforeEach(async () => {
  tick = 0;
  db = await openMigratedDatabase();
  repo = createMedicalRepository(db.adapter, clock);
});
afterEach(() => db.close());

const medValues = {
  name: "Железо",
  dose: "1 таб.",
  times: ["08:00", "20:00"],
  every_days: 1,
  start_date: "2026-03-01",
  end_date: null,
  with_food: "after",
  note: null,
  remind: true,
};

describe("the dose log", () => {
  it("keeps one mark with the first moment, removes it when unticked, outlives the medication", async () => {
    const med = await repo.meds.create(medValues);
    await repo.setTaken(med.id, "2026-03-10", "08:00", true);
    const [first] = db.rows("SELECT taken_at FROM health_med_log");
    await repo.setTaken(med.id, "2026-03-10", "08:00", true);
    expect(db.rows("SELECT taken_at FROM health_med_log")).toEqual([first]);
    await repo.setTaken(med.id, "2026-03-10", "20:00", true);
    expect(await repo.takenOn("2026-03-10")).toEqual(
      new Set([takenMark(med.id, "08:00"), takenMark(med.id, "20:00")]),
    );
    await repo.setTaken(med.id, "2026-03-10", "20:00", false);
    await repo.setTaken(med.id, "2026-03-10", "20:00", false);
    expect(await repo.takenOn("2026-03-10")).toEqual(new Set([takenMark(med.id, "08:00")]));
    expect(await repo.takenOn("2026-03-11")).toEqual(new Set());

    await repo.meds.softDelete(med.id);
    expect(await repo.meds.list()).toEqual([]);
    expect(await repo.takenOn("2026-03-10")).toEqual(new Set([takenMark(med.id, "08:00")]));
  });
});

describe("medications", () => {
  it("read times as a list and reminders as a flag; a damaged list reads as no times", async () => {
    const med = await repo.meds.create(medValues);
    expect(med).toMatchObject({ times: ["08:00", "20:00"], remind: true, with_food: "after" });
    await db.adapter.execute(
      "UPDATE health_meds SET times = '[8, \"09:00\"]', with_food = 'never' WHERE id = ?",
      [med.id],
    );
    expect(await repo.meds.get(med.id)).toMatchObject({ times: [], with_food: null });
    await db.adapter.execute("UPDATE health_meds SET times = 'not json' WHERE id = ?", [med.id]);
    expect((await repo.meds.get(med.id))?.times).toEqual([]);
    await expect(repo.meds.update(med.id, { every_days: 91 })).rejects.toThrow();
  });
});

describe("lab results", () => {
  it("lists newest first and gives one parameter's history oldest first", async () => {
    const lab = (date: string, indicator: string, value: string) =>
      repo.labs.create({ date, panel: "ОАК", indicator, value, ref_low: 120, ref_high: 160 });
    await lab("2026-01-10", "Гемоглобин", "130");
    await lab("2026-03-10", "Гемоглобин", "118");
    const gone = await lab("2026-02-10", "Гемоглобин", "140");
    await lab("2026-02-10", "Ферритин", "20");
    await repo.labs.softDelete(gone.id);
    expect((await repo.labs.list()).map((r) => r.date)).toEqual([
      "2026-03-10",
      "2026-02-10",
      "2026-01-10",
    ]);
    expect((await repo.history("Гемоглобин")).map((r) => r.value)).toEqual(["130", "118"]);
  });
});

describe("files", () => {
  const file = (name: string, date: string) => ({
    owner: "lab" as const,
    date,
    name,
    mime: "application/pdf" as const,
    size: 3,
    data: "QUJD",
  });

  it("lists without the content, newest first, and hands the content out by id", async () => {
    const older = await repo.addFile(file("a.pdf", "2026-03-01"));
    const newer = await repo.addFile(file("b.pdf", "2026-03-02"));
    await repo.addFile({ ...file("c.pdf", "2026-03-09"), owner: "visit" });
    const listed = await repo.listFiles("lab");
    expect(listed.map((f) => f.id)).toEqual([newer, older]);
    expect(listed[0]).not.toHaveProperty("data");
    expect(listed[0]).toMatchObject({ has_data: true, ai: null, owner_id: null, size: 3 });
    expect(await repo.fileData(older)).toEqual({
      mime: "application/pdf",
      name: "a.pdf",
      data: "QUJD",
    });
    await repo.setFileAi(older, '{"summary":"ok"}');
    expect((await repo.listFiles("lab"))[1]?.ai).toBe('{"summary":"ok"}');
  });

  it("erases the content of a deleted file and keeps its row hidden", async () => {
    const id = await repo.addFile(file("a.pdf", "2026-03-01"));
    await repo.deleteFile(id);
    expect(await repo.listFiles("lab")).toEqual([]);
    expect(await repo.fileData(id)).toBeNull();
    expect(db.rows("SELECT data, deleted_at IS NOT NULL AS gone FROM health_files")).toEqual([
      { data: null, gone: 1 },
    ]);
  });

  it("shows a file received without content as having none", async () => {
    const id = await repo.addFile(file("a.pdf", "2026-03-01"));
    await db.adapter.execute("UPDATE health_files SET data = NULL WHERE id = ?", [id]);
    expect((await repo.listFiles("lab"))[0]?.has_data).toBe(false);
    expect(await repo.fileData(id)).toBeNull();
  });
});

describe("applying a reading", () => {
  it("adds the rows and marks the reading applied together", async () => {
    const id = await repo.addFile({
      owner: "lab",
      date: "2026-03-10",
      name: "a.png",
      mime: "image/png",
      size: 3,
      data: "QUJD",
    });
    const lab = {
      date: "2026-03-09",
      panel: "ОАК",
      indicator: "Гемоглобин",
      value: "101",
      unit: null,
      ref_low: 120,
      ref_high: 160,
      lab: null,
      note: null,
    };
    await repo.applyReading(id, '{"applied":true}', { labs: [lab, { ...lab, indicator: "СОЭ" }] });
    expect((await repo.labs.list()).map((r) => r.indicator).sort()).toEqual(["Гемоглобин", "СОЭ"]);
    expect((await repo.listFiles("lab"))[0]?.ai).toBe('{"applied":true}');
    await expect(
      repo.applyReading("missing", "{}", { labs: [{ ...lab, value: null as unknown as string }] }),
    ).rejects.toThrow();
    expect(await repo.labs.list()).toHaveLength(2);
  });
});
