/** Timestamps are ISO 8601 UTC with milliseconds, always 24 characters. */
export function toTimestamp(date: Date): string {
  const text = date.toISOString();
  // Years beyond 9999 (or before 0) get a six-digit form that would break the fixed width.
  if (text.length !== 24) throw new RangeError(`Дата вне допустимого диапазона: ${text}`);
  return text;
}

export function nowTimestamp(clock: () => number = Date.now): string {
  return toTimestamp(new Date(clock()));
}
