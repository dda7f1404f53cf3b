import { isKnownTimeZone } from "@data/zonedTime";
import {
  floatingOfInstant,
  instantOfFloating,
  maxOccurrencesPerDay,
  occurrencesPerDay,
  parseRule,
  ruleParts,
  writeRuleParts,
} from "./recurrence";
import type { CalendarEvent, GoalWeight } from "./model";
import { readZoneDefinition, type ZoneDefinition, vtimezoneLines } from "./icsZones";

/**
 * iCalendar (RFC 5545) files: one VCALENDAR of VEVENTs with RRULE, EXDATE and RECURRENCE-ID
 * overrides, and VALARM display reminders.
 *
 * Invariants:
 * - Reading either gives every event of the file or fails with a reason: a caller never stores
 *   half a file. Unknown properties and components are ignored.
 * - Timed events are written on their zone's wall clock (TZID with the IANA name and its
 *   VTIMEZONE, or UTC with "Z"); all-day events as dates with an exclusive DTEND. A TZID is read
 *   as the IANA zone it names, the zone CLDR gives a Windows name, or the zone matching the
 *   file's own VTIMEZONE of that name; only a zone found none of these ways is read on the
 *   user's zone's wall clock.
 * - UNTIL with "Z" in a file is an instant. Stored rules keep UNTIL on the event zone's wall
 *   clock (as the form and series splits write it): reading and writing convert between the two,
 *   so a series ends after exactly the occurrences up to and including that instant.
 * - A rule that can repeat more than `maxOccurrencesPerDay` times a day is refused.
 * - An override in the file shares its series' UID; on reading, its RECURRENCE-ID becomes the
 *   override's `original_start` and is also excluded from the series, as this calendar keeps it.
 */

export class IcsError extends Error {}

/** A rule repeating more often a day than the calendar takes. */
export class IcsTooDenseError extends IcsError {
  constructor(
    readonly title: string,
    readonly perDay: number,
  ) {
    super(`RRULE: ${perDay}/day`);
  }
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

function escapeText(text: string): string {
  return text
    .replace(/\\/g, "\\\\")
    .replace(/;/g, "\\;")
    .replace(/,/g, "\\,")
    .replace(/\r?\n/g, "\\n");
}

function unescapeText(text: string): string {
  return text.replace(/\\([\\;,nN])/g, (_m, c: string) => (c === "n" || c === "N" ? "\n" : c));
}

/** Folds a content line at 75 octets, never inside a UTF-8 sequence. */
function fold(line: string): string {
  const encoder = new TextEncoder();
  const parts: string[] = [];
  let current = "";
  let size = 0;
  for (const char of line) {
    const bytes = encoder.encode(char).length;
    if (size + bytes > (parts.length === 0 ? 75 : 74)) {
      parts.push(current);
      current = "";
      size = 0;
    }
    current += char;
    size += bytes;
  }
  parts.push(current);
  return parts.join("\r\n ");
}

const compactDate = (day: string) => day.replaceAll("-", "");
const utcStamp = (instant: string) =>
  `${instant.slice(0, 4)}${instant.slice(5, 7)}${instant.slice(8, 10)}T${instant.slice(11, 13)}${instant.slice(14, 16)}${instant.slice(17, 19)}Z`;

function wallStamp(instant: string, zone: string): string {
  const f = floatingOfInstant(Date.parse(instant), zone);
  return (
    `${pad(f.getUTCFullYear(), 4)}${pad(f.getUTCMonth() + 1)}${pad(f.getUTCDate())}` +
    `T${pad(f.getUTCHours())}${pad(f.getUTCMinutes())}${pad(f.getUTCSeconds())}`
  );
}

function timeProperty(name: string, instant: string, zone: string): string {
  return zone === "UTC"
    ? `${name}:${utcStamp(instant)}`
    : `${name};TZID=${zone}:${wallStamp(instant, zone)}`;
}

function keyProperty(name: string, key: string, allDay: boolean): string {
  return allDay ? `${name};VALUE=DATE:${compactDate(key)}` : `${name}:${utcStamp(key)}`;
}

const writtenZone = (event: CalendarEvent) =>
  event.start_date === null && event.tz && isKnownTimeZone(event.tz) ? event.tz : "UTC";

const UNTIL_STAMP = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})Z?)?$/;

/** A stamp's floating date (UTC fields carry the wall clock), or null when it is no stamp. */
function floatingOfStamp(stamp: string): Date | null {
  const m = UNTIL_STAMP.exec(stamp);
  if (!m) return null;
  const [y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0] = m.slice(1).map((v) => Number(v ?? 0));
  const date = new Date(Date.UTC(y, mo - 1, d, h, mi, s));
  return Number.isNaN(date.getTime()) ? null : date;
}

const stampOf = (date: Date) =>
  `${pad(date.getUTCFullYear(), 4)}${pad(date.getUTCMonth() + 1)}${pad(date.getUTCDate())}` +
  `T${pad(date.getUTCHours())}${pad(date.getUTCMinutes())}${pad(date.getUTCSeconds())}Z`;

/** A stored rule as a file writes it: UNTIL as a UTC instant, or a date for all-day series. */
function ruleForFile(event: CalendarEvent, zone: string): string {
  const parts = ruleParts(event.rrule ?? "");
  const until = parts.get("UNTIL");
  const floating = until === undefined ? null : floatingOfStamp(until);
  if (floating !== null) {
    if (event.start_date !== null) parts.set("UNTIL", stampOf(floating).slice(0, 8));
    else if (zone !== "UTC")
      parts.set("UNTIL", stampOf(new Date(instantOfFloating(floating, zone))));
  }
  return writeRuleParts(parts);
}

/** A file's rule as stored: UNTIL with "Z" (an instant) moved onto the zone's wall clock. */
function ruleFromFile(rule: string, zone: string): string {
  const parts = ruleParts(rule);
  const until = parts.get("UNTIL");
  if (until === undefined || zone === "UTC" || !/T\d{6}Z$/i.test(until)) return rule;
  const floating = floatingOfStamp(until.toUpperCase());
  if (floating === null) return rule;
  parts.set("UNTIL", stampOf(floatingOfInstant(floating.getTime(), zone)));
  return writeRuleParts(parts);
}

/** The file of a set of events (series, single events and their overrides). */
export function writeIcs(events: readonly CalendarEvent[], now: string): string {
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Dovrik//Calendar//RU",
    "CALSCALE:GREGORIAN",
  ];
  // Each zone a TZID names is defined once, over the years the events reach.
  const zoneYears = new Map<string, [number, number]>();
  for (const event of events) {
    const zone = writtenZone(event);
    if (zone === "UTC") continue;
    const year = Number((event.start_utc ?? "").slice(0, 4));
    const [first, last] = zoneYears.get(zone) ?? [year, year];
    zoneYears.set(zone, [Math.min(first, year), Math.max(last, year)]);
  }
  const thisYear = Number(now.slice(0, 4));
  for (const [zone, [first, last]] of zoneYears) {
    lines.push(...vtimezoneLines(zone, first, Math.max(last, thisYear) + 1));
  }
  const uidOf = new Map(events.map((e) => [e.id, `${e.id}@dovrik`]));
  for (const event of events) {
    const allDay = event.start_date !== null;
    const zone = writtenZone(event);
    const uid = event.recurring_parent_id
      ? (uidOf.get(event.recurring_parent_id) ?? `${event.recurring_parent_id}@dovrik`)
      : (uidOf.get(event.id) as string);
    lines.push("BEGIN:VEVENT", `UID:${uid}`, `DTSTAMP:${utcStamp(now)}`);
    if (allDay) {
      const start = event.start_date as string;
      lines.push(`DTSTART;VALUE=DATE:${compactDate(start)}`);
      if (event.end_date) lines.push(`DTEND;VALUE=DATE:${compactDate(event.end_date)}`);
    } else {
      const start = event.start_utc as string;
      const end = event.end_utc ?? new Date(Date.parse(start) + 3_600_000).toISOString();
      lines.push(timeProperty("DTSTART", start, zone), timeProperty("DTEND", end, zone));
    }
    if (event.recurring_parent_id && event.original_start) {
      lines.push(keyProperty("RECURRENCE-ID", event.original_start, allDay));
    }
    lines.push(`SUMMARY:${escapeText(event.title)}`);
    if (event.note) lines.push(`DESCRIPTION:${escapeText(event.note)}`);
    if (event.location) lines.push(`LOCATION:${escapeText(event.location)}`);
    if (event.rrule && parseRule(event.rrule)) lines.push(`RRULE:${ruleForFile(event, zone)}`);
    for (const key of event.exdates) lines.push(keyProperty("EXDATE", key, allDay));
    for (const minutes of event.reminders) {
      lines.push(
        "BEGIN:VALARM",
        "ACTION:DISPLAY",
        `DESCRIPTION:${escapeText(event.title)}`,
        `TRIGGER:${minutes === 0 ? "PT0S" : `-PT${minutes}M`}`,
        "END:VALARM",
      );
    }
    lines.push("END:VEVENT");
  }
  lines.push("END:VCALENDAR");
  return lines.map(fold).join("\r\n") + "\r\n";
}

export interface Property {
  name: string;
  params: Map<string, string>;
  value: string;
}

function parseLine(line: string): Property | null {
  // The value starts after the first colon outside a quoted parameter value.
  let quoted = false;
  let colon = -1;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '"') quoted = !quoted;
    else if (c === ":" && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon <= 0) return null;
  const [name = "", ...rawParams] = line.slice(0, colon).split(";");
  const params = new Map<string, string>();
  for (const raw of rawParams) {
    const at = raw.indexOf("=");
    if (at > 0) params.set(raw.slice(0, at).toUpperCase(), raw.slice(at + 1).replace(/^"|"$/g, ""));
  }
  return { name: name.toUpperCase(), params, value: line.slice(colon + 1) };
}

/** An imported event before it has ids: `uid` links overrides to their series. */
export interface ImportedEvent {
  uid: string;
  /** The RECURRENCE-ID key of an override, else null. */
  recurrenceKey: string | null;
  title: string;
  note: string | null;
  location: string | null;
  start_utc: string | null;
  end_utc: string | null;
  tz: string | null;
  start_date: string | null;
  end_date: string | null;
  rrule: string | null;
  exdates: string[];
  reminders: number[];
  goal_id: null;
  goal_weight: GoalWeight;
}

const DATE_VALUE = /^(\d{4})(\d{2})(\d{2})$/;
const DATE_TIME_VALUE = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})(Z?)$/;

type TimeValue = { kind: "date"; day: string } | { kind: "instant"; instant: string; zone: string };

/** The zone a TZID names: see the invariants. */
type ZoneOf = (tzid: string | undefined, near: Date) => string;

function readTime(property: Property, zoneOf: ZoneOf): TimeValue {
  const value = property.value.trim();
  const date = DATE_VALUE.exec(value);
  if (date) return { kind: "date", day: `${date[1]}-${date[2]}-${date[3]}` };
  const dt = DATE_TIME_VALUE.exec(value);
  if (!dt) throw new IcsError(`${property.name}: ${value}`);
  const [, y, mo, d, h, mi, s, z] = dt;
  const floating = new Date(
    Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s)),
  );
  if (Number.isNaN(floating.getTime()) || floating.getUTCDate() !== Number(d)) {
    throw new IcsError(`${property.name}: ${value}`);
  }
  if (z === "Z") return { kind: "instant", instant: floating.toISOString(), zone: "UTC" };
  const zone = zoneOf(property.params.get("TZID"), floating);
  return {
    kind: "instant",
    instant: new Date(instantOfFloating(floating, zone)).toISOString(),
    zone,
  };
}

const DURATION = /^([+-])?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/;

/** Instants a date can hold: ±100,000,000 days from 1970. */
const MAX_INSTANT_MS = 8.64e15;

/** An instant `ms` after `start`, or an `IcsError` naming `property` when no date can hold it. */
function shifted(start: number, ms: number, property: Property): string {
  const at = start + ms;
  if (!Number.isFinite(at) || Math.abs(at) > MAX_INSTANT_MS) {
    throw new IcsError(`${property.name}: ${property.value}`);
  }
  return new Date(at).toISOString();
}

function durationMs(text: string): number | null {
  const m = DURATION.exec(text.trim());
  if (!m || text.trim() === "P" || text.trim().endsWith("T")) return null;
  const [, sign, w, d, h, mi, s] = m;
  const ms =
    ((Number(w ?? 0) * 7 + Number(d ?? 0)) * 86_400 +
      Number(h ?? 0) * 3600 +
      Number(mi ?? 0) * 60 +
      Number(s ?? 0)) *
    1000;
  return sign === "-" ? -ms : ms;
}

function buildEvent(
  props: Property[],
  alarms: Property[][],
  zoneOf: ZoneOf,
  index: number,
): ImportedEvent {
  const first = (name: string) => props.find((p) => p.name === name);
  const dtstart = first("DTSTART");
  if (!dtstart) throw new IcsError(`VEVENT ${index + 1}: DTSTART`);
  const start = readTime(dtstart, zoneOf);
  const dtend = first("DTEND");
  const duration = first("DURATION");
  const rruleProp = first("RRULE");
  const fileRule = rruleProp ? rruleProp.value.trim().replace(/^RRULE:/i, "") : null;
  const options = fileRule === null ? null : parseRule(fileRule);
  if (fileRule !== null && options === null) throw new IcsError(`RRULE: ${fileRule}`);
  if (options !== null && occurrencesPerDay(options) > maxOccurrencesPerDay) {
    throw new IcsTooDenseError(
      unescapeText(first("SUMMARY")?.value ?? "").trim(),
      occurrencesPerDay(options),
    );
  }
  const rrule =
    fileRule !== null && start.kind === "instant" ? ruleFromFile(fileRule, start.zone) : fileRule;
  const keyOf = (property: Property, value: string): string => {
    const time = readTime({ ...property, value }, zoneOf);
    return time.kind === "date" ? time.day : time.instant;
  };
  const exdates = props
    .filter((p) => p.name === "EXDATE")
    .flatMap((p) => p.value.split(",").map((v) => keyOf(p, v)))
    .map((key) => (start.kind === "date" ? key.slice(0, 10) : key));
  const recurrence = first("RECURRENCE-ID");
  const reminders = alarms
    .map((alarm) => alarm.find((p) => p.name === "TRIGGER"))
    .filter(
      (trigger): trigger is Property =>
        trigger !== undefined && trigger.params.get("VALUE") !== "DATE-TIME",
    )
    .map((trigger) => durationMs(trigger.value))
    .filter((ms): ms is number => ms !== null && ms <= 0)
    .map((ms) => Math.round(-ms / 60_000));
  const text = (name: string) => {
    const p = first(name);
    return p ? unescapeText(p.value) : null;
  };
  const common = {
    uid: first("UID")?.value.trim() || `no-uid-${index}`,
    recurrenceKey: recurrence ? keyOf(recurrence, recurrence.value) : null,
    title: text("SUMMARY")?.trim() ?? "",
    note: text("DESCRIPTION"),
    location: text("LOCATION"),
    rrule,
    exdates,
    reminders: [...new Set(reminders)].sort((a, b) => a - b),
    goal_id: null,
    goal_weight: 0 as GoalWeight,
  };
  if (start.kind === "date") {
    let end: string | null = null;
    if (dtend) {
      const t = readTime(dtend, zoneOf);
      end = t.kind === "date" ? t.day : t.instant.slice(0, 10);
    } else if (duration) {
      const ms = durationMs(duration.value);
      if (ms === null) throw new IcsError(`DURATION: ${duration.value}`);
      end = shifted(Date.parse(`${start.day}T00:00:00.000Z`), ms, duration).slice(0, 10);
    }
    if (end !== null && end <= start.day) end = null;
    return {
      ...common,
      start_date: start.day,
      end_date: end,
      start_utc: null,
      end_utc: null,
      tz: null,
    };
  }
  let end: string | null = null;
  if (dtend) {
    const t = readTime(dtend, zoneOf);
    end = t.kind === "instant" ? t.instant : null;
  } else if (duration) {
    const ms = durationMs(duration.value);
    if (ms === null) throw new IcsError(`DURATION: ${duration.value}`);
    end = shifted(Date.parse(start.instant), ms, duration);
  }
  if (end !== null && end < start.instant)
    throw new IcsError(`DTEND < DTSTART (VEVENT ${index + 1})`);
  return {
    ...common,
    start_utc: start.instant,
    end_utc: end,
    tz: start.zone,
    start_date: null,
    end_date: null,
  };
}

/** Every event of a file, or an `IcsError` naming what could not be read. */
export function readIcs(text: string, userZone: string): ImportedEvent[] {
  const lines = text
    .replace(/^\uFEFF/, "")
    .replace(/\r\n[ \t]/g, "")
    .replace(/\n[ \t]/g, "")
    .split(/\r?\n/)
    .filter((line) => line.trim() !== "");
  if (lines[0]?.trim().toUpperCase() !== "BEGIN:VCALENDAR") throw new IcsError("BEGIN:VCALENDAR");
  const read: { props: Property[]; alarms: Property[][] }[] = [];
  const zones: ZoneDefinition[] = [];
  const stack: string[] = [];
  let props: Property[] = [];
  let alarms: Property[][] = [];
  for (const line of lines) {
    const property = parseLine(line);
    if (!property) throw new IcsError(line.slice(0, 40));
    if (property.name === "BEGIN") {
      const name = property.value.trim().toUpperCase();
      stack.push(name);
      if (name === "VEVENT") {
        props = [];
        alarms = [];
      } else if (name === "VALARM" && stack.at(-2) === "VEVENT") {
        alarms.push([]);
      } else if (name === "VTIMEZONE") {
        zones.push({ props: [], observances: [] });
      } else if ((name === "STANDARD" || name === "DAYLIGHT") && stack.at(-2) === "VTIMEZONE") {
        zones.at(-1)?.observances.push({ daylight: name === "DAYLIGHT", props: [] });
      }
      continue;
    }
    if (property.name === "END") {
      const name = property.value.trim().toUpperCase();
      if (stack.pop() !== name) throw new IcsError(`END:${name}`);
      if (name === "VEVENT") read.push({ props, alarms });
      continue;
    }
    const inside = stack.at(-1);
    if (inside === "VEVENT") props.push(property);
    else if (inside === "VALARM" && stack.at(-2) === "VEVENT") alarms.at(-1)?.push(property);
    else if (inside === "VTIMEZONE") zones.at(-1)?.props.push(property);
    else if (stack.at(-2) === "VTIMEZONE") zones.at(-1)?.observances.at(-1)?.props.push(property);
  }
  if (stack.length !== 0) throw new IcsError(`END:${stack.at(-1) ?? ""}`);
  const defined = new Map(
    zones.map((zone) => [zone.props.find((p) => p.name === "TZID")?.value.trim() ?? "", zone]),
  );
  const resolved = new Map<string, string>();
  const zoneOf: ZoneOf = (tzid, near) => {
    if (!tzid) return userZone;
    const known = resolved.get(tzid);
    if (known !== undefined) return known;
    const zone = readZoneDefinition(tzid, defined.get(tzid), near, userZone) ?? userZone;
    resolved.set(tzid, zone);
    return zone;
  };
  return read.map((event, index) => buildEvent(event.props, event.alarms, zoneOf, index));
}
