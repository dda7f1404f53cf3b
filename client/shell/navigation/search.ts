/**
 * Readers of the pages' search parameters. Values the pages do not understand are dropped, so
 * a hand-edited or stale address opens the page in its plain form.
 */

export interface TodaySearch {
  plan?: 1;
  summary?: 1;
  review?: "week";
}

export interface TasksSearch {
  open?: string;
}

type RawSearch = Record<string, unknown>;

/** The router decodes `?plan=1` as the number 1; a link built in code may pass the text "1". */
function isOne(value: unknown): boolean {
  return value === 1 || value === "1";
}

export function readTodaySearch(raw: RawSearch): TodaySearch {
  const search: TodaySearch = {};
  if (isOne(raw.plan)) search.plan = 1;
  if (isOne(raw.summary)) search.summary = 1;
  if (raw.review === "week") search.review = "week";
  return search;
}

/** A task id is any text; the router turns `?open=42` into a number, which is still an id. */
export function readTasksSearch(raw: RawSearch): TasksSearch {
  const open = raw.open;
  if (typeof open === "string" && open !== "") return { open };
  if (typeof open === "number" && Number.isFinite(open)) return { open: String(open) };
  return {};
}

export function readNoSearch(): Record<string, never> {
  return {};
}
