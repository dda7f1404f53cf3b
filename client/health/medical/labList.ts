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
 * Groups the rows matching `search`, newest date first, tests in the order of their first entry.
 * The previous value looks at every row, not only the matching ones.
 */
export function labGroups(rows: readonly LabRow[], search = ""): LabGroup[] {
  const sorted = [...rows].sort(byDateThenEntry);
  // Walking from the oldest date, the last value seen on an earlier date is the previous one.
  const previous = new Map<string, string>();
  const lastOfIndicator = new Map<string, { date: string; value: string }>();
  const earlierOfIndicator = new Map<string, { date: string; value: string }>();
  for (const row of [...sorted].reverse()) {
    const last = lastOfIndicator.get(row.indicator);
    if (last && last.date < row.date) earlierOfIndicator.set(row.indicator, last);
    const earlier = earlierOfIndicator.get(row.indicator);
    if (earlier) previous.set(row.id, earlier.value);
    lastOfIndicator.set(row.indicator, { date: row.date, value: row.value });
  }
  const groups = new Map<string, LabGroup>();
  for (const row of sorted) {
    if (!matchesLabSearch(row, search)) continue;
    const key = `${row.date}\u0000${row.panel}`;
    let group = groups.get(key);
    if (!group) {
      group = { key, date: row.date, panel: row.panel, lab: row.lab, lines: [] };
      groups.set(key, group);
    }
    group.lines.push({ row, verdict: labStatus(row), previous: previous.get(row.id) ?? null });
  }
  return [...groups.values()];
}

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
