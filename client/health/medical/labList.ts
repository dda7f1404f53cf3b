import { labStatus } from "./labRanges";
import type { LabRow, LabVerdict } from "./medicalModel";

/** The Lab tests tab's list: rows grouped by date and test, each with its previous value. */

export interface LabLine {
  row: LabRow;
  verdict: LabVerdict | null;
  /** The value of the same parameter's most recent row of an earlier date. */
  previous: string | null;
}

export interface LabGroup {
  key: string;
  date: string;
  panel: string;
  lab: string | null;
  lines: LabLine[];
}

export function matchesLabSearch(row: LabRow, search: string): boolean {
  const needle = search.trim().toLocaleLowerCase();
  if (needle === "") return true;
  return matchesNeedle(row, needle);
}

function matchesNeedle(row: LabRow, needle: string): boolean {
  return (
    row.indicator.toLocaleLowerCase().includes(needle) ||
    row.panel.toLocaleLowerCase().includes(needle)
  );
}

const byDateThenEntry = (a: LabRow, b: LabRow): number =>
  a.date !== b.date
    ? a.date < b.date
      ? 1
      : -1
    : a.created_at < b.created_at
      ? -1
      : a.created_at > b.created_at
        ? 1
        : 0;

/**
 * Every row in list order (newest date first, then in order of entry) with its verdict and the
 * previous value, which looks at every row. Done once per read; a search only filters this.
 */
export function labLines(rows: readonly LabRow[]): LabLine[] {
  const sorted = [...rows].sort(byDateThenEntry);
  const previous = new Map<string, string>();
  // Walking from the oldest date, the last value seen on an earlier date is the previous one.
  const lastOfIndicator = new Map<string, { date: string; value: string }>();
  const earlierOfIndicator = new Map<string, { date: string; value: string }>();
  for (const row of [...sorted].reverse()) {
    const last = lastOfIndicator.get(row.indicator);
    if (last && last.date < row.date) earlierOfIndicator.set(row.indicator, last);
    const earlier = earlierOfIndicator.get(row.indicator);
    if (earlier) previous.set(row.id, earlier.value);
    lastOfIndicator.set(row.indicator, { date: row.date, value: row.value });
  }
  return sorted.map((row) => ({
    row,
    verdict: labStatus(row),
    previous: previous.get(row.id) ?? null,
  }));
}

/** The lines matching `search`, grouped by date and test in list order. */
export function groupLabLines(lines: readonly LabLine[], search = ""): LabGroup[] {
  const needle = search.trim().toLocaleLowerCase();
  const groups = new Map<string, LabGroup>();
  for (const line of lines) {
    const { row } = line;
    if (needle !== "" && !matchesNeedle(row, needle)) continue;
    const key = `${row.date}\u0000${row.panel}`;
    let group = groups.get(key);
    if (!group) {
      group = { key, date: row.date, panel: row.panel, lab: row.lab, lines: [] };
      groups.set(key, group);
    }
    group.lines.push(line);
  }
  return [...groups.values()];
}

export const labGroups = (rows: readonly LabRow[], search = ""): LabGroup[] =>
  groupLabLines(labLines(rows), search);

/** The first groups holding at least `lines` lines (whole groups), and whether more remain. */
export function firstLines(
  groups: readonly LabGroup[],
  lines: number,
): { shown: LabGroup[]; more: boolean } {
  let count = 0;
  let end = 0;
  while (end < groups.length && count < lines) count += groups[end++]?.lines.length ?? 0;
  return { shown: groups.slice(0, end), more: end < groups.length };
}
