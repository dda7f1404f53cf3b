/** Rows of the medical tables as the interface reads them, and the limits of attached files. */

export type LabVerdict = "low" | "high" | "normal";

export interface LabRow {
  id: string;
  date: string;
  panel: string;
  indicator: string;
  value: string;
  unit: string | null;
  ref_low: number | null;
  ref_high: number | null;
  lab: string | null;
  note: string | null;
  created_at: string;
  updated_at: string;
}

export type LabInput = Omit<LabRow, "id" | "created_at" | "updated_at">;

export interface Visit {
  id: string;
  date: string;
  doctor: string;
  clinic: string | null;
  reason: string | null;
  conclusion: string | null;
  recommendations: string | null;
  next_date: string | null;
  created_at: string;
  updated_at: string;
}

export type VisitInput = Omit<Visit, "id" | "created_at" | "updated_at">;

export const foodTimings = ["before", "after", "with"] as const;
export type FoodTiming = (typeof foodTimings)[number];

export interface Med {
  id: string;
  name: string;
  dose: string | null;
  times: string[];
  every_days: number;
  start_date: string;
  end_date: string | null;
  with_food: FoodTiming | null;
  note: string | null;
  remind: boolean;
  created_at: string;
  updated_at: string;
}

export type MedInput = Omit<Med, "id" | "created_at" | "updated_at">;

/** One intake of one medication on one day. */
export interface Dose {
  med: Med;
  date: string;
  time: string;
}

export const fileOwners = ["lab", "visit"] as const;
export type FileOwner = (typeof fileOwners)[number];

export const fileMediaTypes = ["image/jpeg", "image/png", "image/webp", "application/pdf"] as const;
export type FileMediaType = (typeof fileMediaTypes)[number];

/** 7 MiB: the largest file that may be attached. */
export const maxFileBytes = 7 * 1024 * 1024;
export const maxFileMegabytes = 7;

/** A file as listed: every column but the content, and whether this device holds the content. */
export interface MedFile {
  id: string;
  owner: FileOwner;
  owner_id: string | null;
  date: string;
  name: string;
  mime: string;
  size: number;
  ai: string | null;
  has_data: boolean;
  created_at: string;
  updated_at: string;
}

export interface NewFile {
  owner: FileOwner;
  date: string;
  name: string;
  mime: FileMediaType;
  size: number;
  /** Standard Base64 without a data-URL prefix. */
  data: string;
}

export interface FileContent {
  mime: string;
  name: string;
  data: string;
}

/** A lab value as the assistant read it from a document; any field may be missing. */
export interface ReadLab {
  date?: string;
  panel?: string;
  indicator?: string;
  value?: string;
  unit?: string;
  ref_low?: number;
  ref_high?: number;
  lab?: string;
}

export interface ReadVisit {
  date?: string;
  doctor?: string;
  clinic?: string;
  reason?: string;
  conclusion?: string;
  recommendations?: string;
  next_date?: string;
}

/** The assistant's reading of a file, as stored in `ai`. */
export interface FileReading {
  summary: string;
  findings: string[];
  labs: ReadLab[];
  visit: ReadVisit | null;
  urgent: boolean;
  disclaimer: string;
  applied: boolean;
}
