/** True when one of `texts` contains the trimmed, lower-cased query (never for an empty one). */
export function anyTextMatches(texts: readonly string[], query: string): boolean {
  const needle = query.trim().toLowerCase();
  return needle !== "" && texts.some((text) => text.toLowerCase().includes(needle));
}

/** Items whose translated label contains the trimmed, lower-cased query; all for an empty one. */
export function filterPaletteItems<T>(
  items: readonly T[],
  labelOf: (item: T) => string,
  query: string,
): T[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [...items];
  return items.filter((item) => labelOf(item).toLowerCase().includes(needle));
}

/** Arrow keys move the highlight and stop at either end of the list. */
export function moveHighlight(current: number, delta: 1 | -1, count: number): number {
  if (count === 0) return 0;
  return Math.min(Math.max(current + delta, 0), count - 1);
}
