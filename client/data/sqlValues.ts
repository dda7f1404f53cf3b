import type { SqlValue } from "./adapter";

/**
 * Converts a value the repository writes into a statement parameter: absent → null,
 * boolean → 1/0, lists and objects → JSON text; null, text and numbers pass unchanged.
 */
export function toSqlParam(value: unknown): SqlValue {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "string" || typeof value === "number") return value;
  return JSON.stringify(value) ?? null;
}

/** Flags are integers in tables and booleans in the interface. */
export function readFlag(value: unknown): boolean {
  return value === 1 || value === true || value === "1";
}

/** List columns hold JSON text and read as an empty list when unreadable. */
export function readJsonList<T = unknown>(value: unknown): T[] {
  if (typeof value !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  } catch {
    return [];
  }
}
