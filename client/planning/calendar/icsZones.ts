import { RRule } from "rrule";
import { Temporal } from "temporal-polyfill";
import { zoneOffsetAt } from "@data/zoneOffset";
import { isKnownTimeZone } from "@data/zonedTime";
import type { Property } from "./ics";
import { windowsZones } from "./windowsZones";

/**
 * Time zones in .ics files: which IANA zone a file's TZID means, and the VTIMEZONE an export
 * writes for an IANA zone.
 *
 * Invariants:
 * - A TZID is, in this order: an IANA name; a Windows name (CLDR's table, territory "001"); a
 *   zone the file defines in its own VTIMEZONE — by its X-LIC-LOCATION or an IANA name ending
 *   its TZID, else the IANA zone (the user's own first) whose offsets agree with the definition's
 *   all through the year of the time read. Anything else is no zone (null).
 * - A written VTIMEZONE holds every offset change of the zone in the years asked for; a yearly
 *   pattern still followed in the last of them repeats without end, as other programs expect.
 */

export interface ZoneDefinition {
  props: Property[];
  observances: { daylight: boolean; props: Property[] }[];
}

/** "+0100", "-0500", "+054500" in milliseconds, or null. */
function offsetMs(text: string | undefined): number | null {
  const m = /^([+-])(\d{2})(\d{2})(\d{2})?$/.exec((text ?? "").trim());
  if (!m) return null;
  const [, sign, h, mi, s = "0"] = m;
  const ms = (Number(h) * 3600 + Number(mi) * 60 + Number(s)) * 1000;
  return sign === "-" ? -ms : ms;
}

const STAMP = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})$/;

function floatingOf(text: string): Date | null {
  const m = STAMP.exec(text.trim());
  if (!m) return null;
  const [y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0] = m.slice(1).map(Number);
  return new Date(Date.UTC(y, mo - 1, d, h, mi, s));
}

/** Offset changes of a definition up to `until`: [instant, offset after] sorted by instant. */
function definitionChanges(definition: ZoneDefinition, until: Date): [number, number][] {
  const changes: [number, number][] = [];
  for (const observance of definition.observances) {
    const get = (name: string) => observance.props.find((p) => p.name === name)?.value;
    const from = offsetMs(get("TZOFFSETFROM"));
    const to = offsetMs(get("TZOFFSETTO"));
    const start = floatingOf(get("DTSTART") ?? "");
    if (from === null || to === null || start === null) continue;
    const onsets = [start];
    const rule = get("RRULE");
    if (rule) {
      try {
        const options = RRule.parseString(rule);
        const limit = options.until && options.until < until ? options.until : until;
        onsets.push(
          ...new RRule({ ...options, dtstart: start, until: limit, tzid: null })
            .all((_d, i) => i < 2_000)
            .slice(1),
        );
      } catch {
        // An unreadable rule adds no onsets: its DTSTART still counts.
      }
    }
    for (const rdate of observance.props.filter((p) => p.name === "RDATE")) {
      for (const value of rdate.value.split(",")) {
        const at = floatingOf(value);
        if (at !== null) onsets.push(at);
      }
    }
    for (const onset of onsets) changes.push([onset.getTime() - from, to]);
  }
  return changes.sort((a, b) => a[0] - b[0]);
}

/** Whether an IANA zone keeps the definition's offsets through the year of `near`. */
function agrees(zone: string, changes: [number, number][], samples: number[]): boolean {
  return samples.every((at) => {
    let offset: number | null = null;
    for (const [instant, after] of changes) if (instant <= at) offset = after;
    return offset === null || zoneOffsetAt(at, zone) === offset;
  });
}

function allZones(): string[] {
  const intl = Intl as unknown as { supportedValuesOf?: (key: string) => string[] };
  return intl.supportedValuesOf?.("timeZone") ?? [];
}

/** The IANA zone a file's TZID means (see the invariants), or null. */
export function readZoneDefinition(
  tzid: string,
  definition: ZoneDefinition | undefined,
  near: Date,
  preferred?: string,
): string | null {
  if (isKnownTimeZone(tzid)) return tzid;
  const windows = windowsZones.get(tzid);
  if (windows !== undefined && isKnownTimeZone(windows)) return windows;
  if (definition === undefined) return null;
  const location = definition.props.find((p) => p.name === "X-LIC-LOCATION")?.value.trim();
  if (location && isKnownTimeZone(location)) return location;
  // "/citadel.org/20190914_1/Europe/Berlin" and the like end with the IANA name.
  const segments = tzid.split("/").filter((s) => s !== "");
  for (let i = 0; i < segments.length - 1; i++) {
    const name = segments.slice(i).join("/");
    if (isKnownTimeZone(name)) return name;
  }
  const year = near.getUTCFullYear();
  const changes = definitionChanges(definition, new Date(Date.UTC(year + 1, 0, 1)));
  if (changes.length === 0) return null;
  const samples: number[] = [];
  for (let month = 0; month < 12; month++) {
    for (const day of [1, 8, 15, 22]) samples.push(Date.UTC(year, month, day, 12));
  }
  const candidates = [...(preferred ? [preferred] : []), ...allZones()];
  return candidates.find((zone) => isKnownTimeZone(zone) && agrees(zone, changes, samples)) ?? null;
}

const pad = (n: number, width = 2) => String(Math.abs(n)).padStart(width, "0");

function offsetText(ms: number): string {
  const total = Math.round(Math.abs(ms) / 1000);
  const text = `${ms < 0 ? "-" : "+"}${pad(Math.floor(total / 3600))}${pad(Math.floor(total / 60) % 60)}`;
  return total % 60 === 0 ? text : `${text}${pad(total % 60)}`;
}

function wallStamp(date: Date): string {
  return (
    `${pad(date.getUTCFullYear(), 4)}${pad(date.getUTCMonth() + 1)}${pad(date.getUTCDate())}` +
    `T${pad(date.getUTCHours())}${pad(date.getUTCMinutes())}${pad(date.getUTCSeconds())}`
  );
}

const weekdayCodes = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];

interface Change {
  /** The wall clock just before the change, on the old offset (an observance's DTSTART). */
  wall: Date;
  from: number;
  to: number;
}

/** The yearly rule a change follows: its month, weekday, week of the month and time. */
function patternOf(change: Change): string {
  const { wall } = change;
  const day = wall.getUTCDate();
  const length = new Date(Date.UTC(wall.getUTCFullYear(), wall.getUTCMonth() + 1, 0)).getUTCDate();
  const week = day + 7 > length ? -1 : Math.ceil(day / 7);
  return `BYMONTH=${wall.getUTCMonth() + 1};BYDAY=${week}${weekdayCodes[wall.getUTCDay()]}|${wallStamp(wall).slice(9)}|${change.from}|${change.to}`;
}

/** The zone's offset changes in [first year, last year]. */
function zoneChanges(zone: string, firstYear: number, lastYear: number): Change[] {
  const changes: Change[] = [];
  let at = Temporal.Instant.fromEpochMilliseconds(Date.UTC(firstYear, 0, 1)).toZonedDateTimeISO(
    zone,
  );
  const end = Date.UTC(lastYear + 1, 0, 1);
  for (let guard = 0; guard < 1_000; guard++) {
    const next = at.getTimeZoneTransition("next");
    if (next === null || next.epochMilliseconds >= end) break;
    const instant = next.epochMilliseconds;
    const from = zoneOffsetAt(instant - 1000, zone);
    const to = zoneOffsetAt(instant, zone);
    if (from !== to) changes.push({ wall: new Date(instant + from), from, to });
    at = next;
  }
  return changes;
}

/** The VTIMEZONE lines of an IANA zone, over the years from `firstYear` to `lastYear`. */
export function vtimezoneLines(zone: string, firstYear: number, lastYear: number): string[] {
  const lines = ["BEGIN:VTIMEZONE", `TZID:${zone}`, `X-LIC-LOCATION:${zone}`];
  const changes = zoneChanges(zone, firstYear, lastYear);
  const observance = (
    daylight: boolean,
    from: number,
    to: number,
    start: Date,
    extra: string[],
  ) => {
    const kind = daylight ? "DAYLIGHT" : "STANDARD";
    lines.push(
      `BEGIN:${kind}`,
      `DTSTART:${wallStamp(start)}`,
      `TZOFFSETFROM:${offsetText(from)}`,
      `TZOFFSETTO:${offsetText(to)}`,
      ...extra,
      `END:${kind}`,
    );
  };
  if (changes.length === 0) {
    const offset = zoneOffsetAt(Date.UTC(firstYear, 0, 1), zone);
    observance(false, offset, offset, new Date(Date.UTC(1970, 0, 1)), []);
  } else {
    // Runs of changes one year apart that follow one yearly pattern become one observance each.
    const runs: Change[][] = [];
    const open = new Map<string, Change[]>();
    for (const change of changes) {
      const key = patternOf(change);
      const run = open.get(key);
      const last = run?.at(-1);
      if (run && last && change.wall.getUTCFullYear() === last.wall.getUTCFullYear() + 1) {
        run.push(change);
      } else {
        const fresh = [change];
        runs.push(fresh);
        open.set(key, fresh);
      }
    }
    const lowest = Math.min(...changes.map((c) => Math.min(c.from, c.to)));
    for (const run of runs) {
      const first = run[0] as Change;
      const last = run.at(-1) as Change;
      const daylight = first.to > lowest;
      if (run.length === 1) {
        observance(daylight, first.from, first.to, first.wall, []);
        continue;
      }
      const [rule] = patternOf(first).split("|");
      const ongoing = last.wall.getUTCFullYear() >= lastYear - 1;
      const until = ongoing
        ? ""
        : `;UNTIL=${wallStamp(new Date(last.wall.getTime() - last.from))}Z`;
      observance(daylight, first.from, first.to, first.wall, [`RRULE:FREQ=YEARLY;${rule}${until}`]);
    }
  }
  lines.push("END:VTIMEZONE");
  return lines;
}
