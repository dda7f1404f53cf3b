import { parseIntakeTimes } from "./doseSchedule";
import { formatRefRange, parseRefRange } from "./labRanges";
import {
  foodTimings,
  type FoodTiming,
  type LabInput,
  type LabRow,
  type Med,
  type MedInput,
  type VisitInput,
} from "./medicalModel";

/** What the medical editors' fields mean when saved; texts as typed in, results as stored. */

const optional = (value: string): string | null => (value.trim() === "" ? null : value.trim());

/** 1 to 90; a number outside is brought inside, anything else reads as 1. */
export function readEveryDays(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  if (!Number.isFinite(n)) return 1;
  return Math.min(90, Math.max(1, n));
}

export interface MedForm {
  name: string;
  dose: string;
  times: string;
  everyDays: string;
  start: string;
  end: string;
  withFood: FoodTiming | "none";
  note: string;
  remind: boolean;
}

export const newMedForm = (today: string): MedForm => ({
  name: "",
  dose: "",
  times: "08:00",
  everyDays: "1",
  start: today,
  end: "",
  withFood: "none",
  note: "",
  remind: false,
});

export const medFormOf = (med: Med): MedForm => ({
  name: med.name,
  dose: med.dose ?? "",
  times: med.times.join(", "),
  everyDays: String(med.every_days),
  start: med.start_date,
  end: med.end_date ?? "",
  withFood: med.with_food ?? "none",
  note: med.note ?? "",
  remind: med.remind,
});

export type MedFormResult =
  { ok: true; values: MedInput } | { ok: false; field: "name" | "times" | "start" };

export function readMedForm(form: MedForm): MedFormResult {
  if (form.name.trim() === "") return { ok: false, field: "name" };
  const times = parseIntakeTimes(form.times);
  if (times.length === 0) return { ok: false, field: "times" };
  if (form.start.trim() === "") return { ok: false, field: "start" };
  return {
    ok: true,
    values: {
      name: form.name.trim(),
      dose: optional(form.dose),
      times,
      every_days: readEveryDays(form.everyDays),
      start_date: form.start,
      end_date: optional(form.end),
      with_food: foodTimings.find((f) => f === form.withFood) ?? null,
      note: optional(form.note),
      remind: form.remind,
    },
  };
}

export interface LabForm {
  date: string;
  panel: string;
  indicator: string;
  value: string;
  unit: string;
  ref: string;
  lab: string;
  note: string;
}

export const newLabForm = (today: string): LabForm => ({
  date: today,
  panel: "",
  indicator: "",
  value: "",
  unit: "",
  ref: "",
  lab: "",
  note: "",
});

export const labFormOf = (row: LabRow): LabForm => ({
  date: row.date,
  panel: row.panel,
  indicator: row.indicator,
  value: row.value,
  unit: row.unit ?? "",
  ref: formatRefRange(row),
  lab: row.lab ?? "",
  note: row.note ?? "",
});

/** After "save and next": the same date, test and laboratory, the rest cleared. */
export const nextLabForm = (form: LabForm): LabForm => ({
  ...newLabForm(form.date),
  panel: form.panel,
  lab: form.lab,
});

export function readLabForm(form: LabForm): LabInput | null {
  const required = [form.date, form.panel, form.indicator, form.value];
  if (required.some((value) => value.trim() === "")) return null;
  return {
    date: form.date.trim(),
    panel: form.panel.trim(),
    indicator: form.indicator.trim(),
    value: form.value.trim(),
    unit: optional(form.unit),
    ...parseRefRange(form.ref),
    lab: optional(form.lab),
    note: optional(form.note),
  };
}

export interface VisitForm {
  date: string;
  doctor: string;
  clinic: string;
  reason: string;
  conclusion: string;
  recommendations: string;
  nextDate: string;
}

export const newVisitForm = (today: string): VisitForm => ({
  date: today,
  doctor: "",
  clinic: "",
  reason: "",
  conclusion: "",
  recommendations: "",
  nextDate: "",
});

export const visitFormOf = (visit: VisitInput): VisitForm => ({
  date: visit.date,
  doctor: visit.doctor,
  clinic: visit.clinic ?? "",
  reason: visit.reason ?? "",
  conclusion: visit.conclusion ?? "",
  recommendations: visit.recommendations ?? "",
  nextDate: visit.next_date ?? "",
});

export function readVisitForm(form: VisitForm): VisitInput | null {
  if (form.date.trim() === "" || form.doctor.trim() === "") return null;
  return {
    date: form.date.trim(),
    doctor: form.doctor.trim(),
    clinic: optional(form.clinic),
    reason: optional(form.reason),
    conclusion: optional(form.conclusion),
    recommendations: optional(form.recommendations),
    next_date: optional(form.nextDate),
  };
}
