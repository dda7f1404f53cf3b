import { addDays } from "@data/days";
import { eventZone, timedSpan } from "./expansion";
import type { CalendarEvent } from "./model";
import { countBefore, floatingOfInstant, parseRule, ruleParts, writeRuleParts } from "./recurrence";

/**
 * Splitting a series at one occurrence for "this and following" edits and deletions.
 *
 * Invariants:
 * - Together the earlier and the later rule yield exactly the occurrences of the original one:
 *   no occurrence is lost or doubled by a split.
 * - Without COUNT the earlier rule ends one second (timed, on the zone's wall clock) or one day
 *   (all-day) before the split occurrence; with COUNT it keeps the occurrences before it and the
 *   later rule the rest. Only a COUNT rule is counted from the series' start (by whole periods
 *   where the rule repeats alike, else by a bounded walk).
 */

export interface SplitRules {
  /** Null when the split occurrence is the series' first: nothing remains before it. */
  earlier: string | null;
  later: string;
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

function untilText(floating: Date): string {
  return (
    `${pad(floating.getUTCFullYear(), 4)}${pad(floating.getUTCMonth() + 1)}${pad(floating.getUTCDate())}` +
    `T${pad(floating.getUTCHours())}${pad(floating.getUTCMinutes())}${pad(floating.getUTCSeconds())}Z`
  );
}

/** Occurrences of the series (exdates ignored) that start before the occurrence `key`. */
function occurrencesBefore(event: CalendarEvent, key: string): number {
  const options = parseRule(event.rrule);
  if (options === null) return 0;
  if (event.start_date !== null) {
    return countBefore(
      options,
      new Date(`${event.start_date}T00:00:00.000Z`),
      new Date(`${key.slice(0, 10)}T00:00:00.000Z`),
    );
  }
  const zone = eventZone(event);
  return countBefore(
    options,
    floatingOfInstant(timedSpan(event).start, zone),
    floatingOfInstant(Date.parse(key), zone),
  );
}

export function splitRule(event: CalendarEvent, key: string): SplitRules {
  const rule = event.rrule ?? "";
  const parts = ruleParts(rule);
  const unchanged = writeRuleParts(parts);
  const countText = parts.get("COUNT");
  if (countText !== undefined) {
    const before = occurrencesBefore(event, key);
    if (before === 0) return { earlier: null, later: unchanged };
    const earlier = new Map(parts).set("COUNT", String(before));
    const later = new Map(parts).set("COUNT", String(Math.max(1, Number(countText) - before)));
    return { earlier: writeRuleParts(earlier), later: writeRuleParts(later) };
  }
  let until: string;
  if (event.start_date !== null) {
    until = `${addDays(key.slice(0, 10), -1).replaceAll("-", "")}T235959Z`;
  } else {
    const floating = floatingOfInstant(Date.parse(key), eventZone(event));
    until = untilText(new Date(floating.getTime() - 1000));
  }
  const earlier = new Map(parts).set("UNTIL", until);
  const earlierRule = writeRuleParts(earlier);
  // A split at or before the first occurrence leaves nothing before it.
  const first = event.start_date ?? event.start_utc ?? "";
  if (key <= first) return { earlier: null, later: unchanged };
  return { earlier: earlierRule, later: unchanged };
}
