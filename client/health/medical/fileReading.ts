import { isCalendarDate } from "@data/days";
import {
  fileMediaTypes,
  type FileMediaType,
  type FileOwner,
  type FileReading,
  type LabInput,
  maxFileBytes,
  type ReadLab,
  type ReadVisit,
  type VisitInput,
} from "./medicalModel";

/** Attached files: the checks before storing, and what the assistant's reading turns into. */

export type AttachRefusal = "badType" | "tooBig";

/** Type first, then size: nothing is stored when either fails. */
export function attachRefusal(mime: string, size: number): AttachRefusal | null {
  if (!fileMediaTypes.includes(mime as FileMediaType)) return "badType";
  if (size > maxFileBytes) return "tooBig";
  return null;
}

/** Below 1 MiB whole kilobytes, else megabytes with one decimal. */
export function fileSize(size: number): { unit: "kb" | "mb"; value: number } {
  if (size < 1024 * 1024) return { unit: "kb", value: Math.round(size / 1024) };
  return { unit: "mb", value: Math.round((size / (1024 * 1024)) * 10) / 10 };
}

const text = (value: unknown): string | undefined =>
  typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
const num = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;
const record = (value: unknown): Record<string, unknown> | null =>
  value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;

function readLab(value: unknown): ReadLab | null {
  const item = record(value);
  if (!item) return null;
  const lab: ReadLab = {};
  for (const key of ["date", "panel", "indicator", "unit", "lab"] as const) {
    const v = text(item[key]);
    if (v !== undefined) lab[key] = v;
  }
  const valueText =
    text(item.value) ?? (num(item.value) !== undefined ? String(item.value) : undefined);
  if (valueText !== undefined) lab.value = valueText;
  for (const key of ["ref_low", "ref_high"] as const) {
    const v = num(item[key]);
    if (v !== undefined) lab[key] = v;
  }
  return lab;
}

function readVisit(value: unknown): ReadVisit | null {
  const item = record(value);
  if (!item) return null;
  const visit: ReadVisit = {};
  for (const key of [
    "date",
    "doctor",
    "clinic",
    "reason",
    "conclusion",
    "recommendations",
    "next_date",
  ] as const) {
    const v = text(item[key]);
    if (v !== undefined) visit[key] = v;
  }
  return visit;
}

/** The reading as an object (the assistant's answer or the stored JSON); null when unreadable. */
export function readFileReading(source: unknown): FileReading | null {
  let value = source;
  if (typeof source === "string") {
    try {
      value = JSON.parse(source);
    } catch {
      return null;
    }
  }
  const item = record(value);
  if (!item) return null;
  const findings = Array.isArray(item.findings)
    ? item.findings.filter((f): f is string => typeof f === "string" && f.trim() !== "")
    : [];
  const labs = Array.isArray(item.labs)
    ? item.labs.map(readLab).filter((l): l is ReadLab => l !== null && !!l.indicator && !!l.value)
    : [];
  return {
    summary: typeof item.summary === "string" ? item.summary : "",
    findings,
    labs,
    visit: readVisit(item.visit),
    urgent: item.urgent === true,
    disclaimer: typeof item.disclaimer === "string" ? item.disclaimer : "",
    applied: item.applied === true,
  };
}

/** Whether the reading can still be turned into rows of this file's kind. */
export function canApply(reading: FileReading, owner: FileOwner): boolean {
  if (reading.applied) return false;
  return owner === "lab" ? reading.labs.length > 0 : reading.visit !== null;
}

const validDate = (value: string | undefined, fallback: string): string =>
  value !== undefined && isCalendarDate(value) ? value : fallback;

export function labsFromReading(
  reading: FileReading,
  fileDate: string,
  defaultPanel: string,
): LabInput[] {
  return reading.labs.map((lab) => ({
    date: validDate(lab.date, fileDate),
    panel: lab.panel ?? defaultPanel,
    indicator: lab.indicator ?? "",
    value: lab.value ?? "",
    unit: lab.unit ?? null,
    ref_low: lab.ref_low ?? null,
    ref_high: lab.ref_high ?? null,
    lab: lab.lab ?? null,
    note: null,
  }));
}

export function visitFromReading(
  visit: ReadVisit,
  fileDate: string,
  defaultDoctor: string,
): VisitInput {
  return {
    date: validDate(visit.date, fileDate),
    doctor: visit.doctor ?? defaultDoctor,
    clinic: visit.clinic ?? null,
    reason: visit.reason ?? null,
    conclusion: visit.conclusion ?? null,
    recommendations: visit.recommendations ?? null,
    next_date:
      visit.next_date !== undefined && isCalendarDate(visit.next_date) ? visit.next_date : null,
  };
}

/** Standard Base64 of a picked file, encoded by the browser itself (megabytes in milliseconds). */
export function fileToBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(",") + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error("unreadable file"));
    reader.readAsDataURL(file);
  });
}

/** Standard Base64 of the bytes, in pieces small enough for `String.fromCharCode`. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const piece = 0x8000;
  for (let i = 0; i < bytes.length; i += piece) {
    binary += String.fromCharCode(...bytes.subarray(i, i + piece));
  }
  return btoa(binary);
}

export function base64ToBytes(data: string): Uint8Array<ArrayBuffer> {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
