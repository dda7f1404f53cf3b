import {
  readFlag,
  readJsonList,
  readNumber,
  readOneOf,
  readOptionalNumber,
  readOptionalText,
  readText,
} from "@data/rows";
import type { Row } from "@data/adapter";
import {
  fileOwners,
  foodTimings,
  type FoodTiming,
  type LabRow,
  type Med,
  type MedFile,
  type Visit,
} from "./medicalModel";

/** Database rows → medical records; a damaged value reads as its fallback. */

export function labFromRow(row: Row): LabRow {
  return {
    id: readText(row.id),
    date: readText(row.date),
    panel: readText(row.panel),
    indicator: readText(row.indicator),
    value: readText(row.value),
    unit: readOptionalText(row.unit),
    ref_low: readOptionalNumber(row.ref_low),
    ref_high: readOptionalNumber(row.ref_high),
    lab: readOptionalText(row.lab),
    note: readOptionalText(row.note),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}

export function visitFromRow(row: Row): Visit {
  return {
    id: readText(row.id),
    date: readText(row.date),
    doctor: readText(row.doctor),
    clinic: readOptionalText(row.clinic),
    reason: readOptionalText(row.reason),
    conclusion: readOptionalText(row.conclusion),
    recommendations: readOptionalText(row.recommendations),
    next_date: readOptionalText(row.next_date),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}

/** Intake times: a JSON list of texts; anything else reads as no times at all. */
function readTimes(value: unknown): string[] {
  const list = readJsonList(value);
  return list.every((item) => typeof item === "string") ? (list as string[]) : [];
}

function readFoodTiming(value: unknown): FoodTiming | null {
  return foodTimings.find((timing) => timing === value) ?? null;
}

export function medFromRow(row: Row): Med {
  return {
    id: readText(row.id),
    name: readText(row.name),
    dose: readOptionalText(row.dose),
    times: readTimes(row.times),
    every_days: Math.max(1, readNumber(row.every_days)),
    start_date: readText(row.start_date),
    end_date: readOptionalText(row.end_date),
    with_food: readFoodTiming(row.with_food),
    note: readOptionalText(row.note),
    remind: readFlag(row.remind),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}

export function fileFromRow(row: Row): MedFile {
  return {
    id: readText(row.id),
    owner: readOneOf(fileOwners, row.owner, "lab"),
    owner_id: readOptionalText(row.owner_id),
    date: readText(row.date),
    name: readText(row.name),
    mime: readText(row.mime),
    size: readNumber(row.size),
    ai: readOptionalText(row.ai),
    has_data: readFlag(row.has_data),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}
