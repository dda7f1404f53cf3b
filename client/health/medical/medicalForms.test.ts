// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { askContext } from "./askContext";
import {
  attachRefusal,
  base64ToBytes,
  bytesToBase64,
  fileToBase64,
  canApply,
  fileSize,
  labsFromReading,
  readFileReading,
  visitFromReading,
} from "./fileReading";
import { newMedForm, nextLabForm, readEveryDays, readLabForm, readMedForm } from "./medicalForms";
import type { LabRow, Med } from "./medicalModel";

describe("the medication editor", () => {
  it.each([
    ["1", 1],
    ["0", 1],
    ["-4", 1],
    ["3", 3],
    ["120", 90],
    ["каждый", 1],
    ["", 1],
  ] as const)("reads every %j days as %s", (text, days) => {
    expect(readEveryDays(text)).toBe(days);
  });

  it("refuses a medication without a valid time and stores the trimmed rest", () => {
    const form = { ...newMedForm("2026-03-01"), name: "  Железо ", times: "25:00, утром" };
    expect(readMedForm(form)).toEqual({ ok: false, field: "times" });
    expect(readMedForm({ ...form, name: " ", times: "8:00" })).toEqual({
      ok: false,
      field: "name",
    });
    expect(readMedForm({ ...form, times: "20.00 8:00", withFood: "after", dose: " " })).toEqual({
      ok: true,
      values: {
        name: "Железо",
        dose: null,
        times: ["08:00", "20:00"],
        every_days: 1,
        start_date: "2026-03-01",
        end_date: null,
        with_food: "after",
        note: null,
        remind: false,
      },
    });
  });
});

describe("the lab editor", () => {
  const form = {
    date: "2026-03-10",
    panel: " ОАК ",
    indicator: "Гемоглобин",
    value: " 5,2 ",
    unit: "",
    ref: "3,5 – 5,5",
    lab: "Инвитро",
    note: " ",
  };

  it("requires date, test, parameter and result, and stores the parsed range", () => {
    expect(readLabForm({ ...form, value: "  " })).toBeNull();
    expect(readLabForm(form)).toEqual({
      date: "2026-03-10",
      panel: "ОАК",
      indicator: "Гемоглобин",
      value: "5,2",
      unit: null,
      ref_low: 3.5,
      ref_high: 5.5,
      lab: "Инвитро",
      note: null,
    });
  });

  it("keeps date, test and laboratory for the next parameter", () => {
    expect(nextLabForm(form)).toEqual({
      ...form,
      indicator: "",
      value: "",
      unit: "",
      ref: "",
      note: "",
    });
  });
});

describe("attached files", () => {
  it.each([
    ["image/png", 10, null],
    ["application/pdf", 7 * 1024 * 1024, null],
    ["application/pdf", 7 * 1024 * 1024 + 1, "tooBig"],
    ["text/plain", 10, "badType"],
    ["", 8 * 1024 * 1024, "badType"],
  ] as const)("%s of %s bytes: %s", (mime, size, refusal) => {
    expect(attachRefusal(mime, size)).toBe(refusal);
  });

  it("shows sizes in whole kilobytes below a megabyte", () => {
    expect(fileSize(1500)).toEqual({ unit: "kb", value: 1 });
    expect(fileSize(1024 * 1024 - 1)).toEqual({ unit: "kb", value: 1024 });
    expect(fileSize(7 * 1024 * 1024)).toEqual({ unit: "mb", value: 7 });
    expect(fileSize(1.25 * 1024 * 1024)).toEqual({ unit: "mb", value: 1.3 });
  });
});

describe("the assistant's reading", () => {
  const answer = {
    summary: "Анемия",
    findings: ["Гемоглобин снижен", 3],
    labs: [
      { date: "2026-02-30", indicator: "Гемоглобин", value: "101", unit: "г/л", ref_low: 120 },
      { indicator: "Ферритин", value: 8, panel: "Биохимия", date: "2026-03-01" },
      { indicator: "без значения" },
    ],
    urgent: true,
    disclaimer: "Не диагноз",
  };

  it("reads the answer leniently and turns lab values into rows", () => {
    const reading = readFileReading(JSON.stringify(answer));
    expect(reading).toMatchObject({
      findings: ["Гемоглобин снижен"],
      urgent: true,
      applied: false,
    });
    expect(canApply(reading!, "lab")).toBe(true);
    expect(canApply(reading!, "visit")).toBe(false);
    expect(labsFromReading(reading!, "2026-03-10", "Lab test")).toEqual([
      {
        date: "2026-03-10",
        panel: "Lab test",
        indicator: "Гемоглобин",
        value: "101",
        unit: "г/л",
        ref_low: 120,
        ref_high: null,
        lab: null,
        note: null,
      },
      {
        date: "2026-03-01",
        panel: "Биохимия",
        indicator: "Ферритин",
        value: "8",
        unit: null,
        ref_low: null,
        ref_high: null,
        lab: null,
        note: null,
      },
    ]);
    expect(canApply({ ...reading!, applied: true }, "lab")).toBe(false);
    expect(readFileReading("not json")).toBeNull();
    expect(readFileReading("[]")).toBeNull();
  });

  it("turns a visit into one visit with the defaults", () => {
    expect(
      visitFromReading({ next_date: "soon", clinic: "Поликлиника" }, "2026-03-10", "Doctor"),
    ).toEqual({
      date: "2026-03-10",
      doctor: "Doctor",
      clinic: "Поликлиника",
      reason: null,
      conclusion: null,
      recommendations: null,
      next_date: null,
    });
  });
});

describe("the health question's context", () => {
  const med = (name: string, end_date: string | null) => ({ name, dose: null, end_date }) as Med;
  const lab = (date: string, ref_low: number | null, ref_high: number | null) =>
    ({ date, indicator: "Гемоглобин", value: "130", unit: "г/л", ref_low, ref_high }) as LabRow;

  it("takes current medications and the last six months of labs, newest first", () => {
    const context = askContext(
      [med("Курс", "2026-03-09"), med("Сегодня", "2026-03-10"), med("Всегда", null)],
      [
        lab("2025-09-07", 1, 2),
        lab("2025-09-08", null, 160),
        lab("2026-03-01", 120, null),
        lab("2026-02-01", null, null),
      ],
      "2026-03-10",
    );
    expect(context.meds.map((m) => m.name)).toEqual(["Сегодня", "Всегда"]);
    expect(context.labs.map((l) => [l.date, l.ref])).toEqual([
      ["2026-03-01", "120–"],
      ["2026-02-01", null],
      ["2025-09-08", "–160"],
    ]);
  });

  it("sends empty lists when there is nothing", () => {
    expect(askContext([], [], "2026-03-10")).toEqual({ meds: [], labs: [] });
  });
});

describe("file content as Base64", () => {
  it("encodes every byte value the way it decodes, also through the browser's reader", async () => {
    const bytes = new Uint8Array(70_000).map((_, i) => (i * 7) % 256);
    const text = bytesToBase64(bytes);
    expect(base64ToBytes(text)).toEqual(bytes);
    expect(await fileToBase64(new Blob([bytes]))).toBe(text);
    expect(await fileToBase64(new Blob([]))).toBe("");
  });
});
