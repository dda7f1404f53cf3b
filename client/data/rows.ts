/**
 * Readers of row values as the host hands them over (null, numbers, text). Each reader answers a
 * value of its type whatever the row holds, so a damaged or older row never breaks a screen: a
 * missing or mistyped value reads as the reader's fallback.
 */

export const readText = (value: unknown): string => (typeof value === "string" ? value : "");

export const readOptionalText = (value: unknown): string | null =>
  typeof value === "string" ? value : null;

export const readOptionalNumber = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

export const readNumber = (value: unknown): number => readOptionalNumber(value) ?? 0;

/** One of a fixed list of texts (a column with a CHECK list), else `fallback`. */
export function readOneOf<const T extends string>(
  allowed: readonly T[],
  value: unknown,
  fallback: T,
): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value)
    ? (value as T)
    : fallback;
}

export { readFlag, readJsonList } from "./sqlValues";
