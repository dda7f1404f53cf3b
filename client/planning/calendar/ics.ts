import { isKnownTimeZone } from "@data/zonedTime";
import { floatingOfInstant, instantOfFloating, parseRule } from "./recurrence";
import type { CalendarEvent, GoalWeight } from "./model";

/**
 * iCalendar (RFC 5545) files: one VCALENDAR of VEVENTs with RRULE, EXDATE and RECURRENCE-ID
 * overrides, and VALARM display reminders.
 *
 * Invariants:
 * - Reading either gives every event of the file or fails with a reason: a caller never stores
 *   half a file. Unknown properties and components are ignored.
 * - Timed events are written on their zone's wall clock (TZID with the IANA name, or UTC with
 *   "Z"); all-day events as dates with an exclusive DTEND. A TZID that is not an IANA zone
 *   (Windows names from other programs) is read on the user's zone's wall clock.
 * - An override in the file shares its series' UID; on reading, its RECURRENCE-ID becomes the
 *   override's `original_start` and is also excluded from the series, as this calendar keeps it.
 */

export class IcsError extends Error {}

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

/** The file of a set of events (series, single events and their overrides). */
export function writeIcs(events: readonly CalendarEvent[], now: string): string {
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Dovrik//Calendar//RU",
    "CALSCALE:GREGORIAN",
  ];
  const uidOf = new Map(events.map((e) => [e.id, `${e.id}@dovrik`]));
  for (const event of events) {
    const allDay = event.start_date !== null;
    const zone = event.tz && isKnownTimeZone(event.tz) ? event.tz : "UTC";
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
    if (event.rrule && parseRule(event.rrule))
      lines.push(`RRULE:${event.rrule.replace(/^RRULE:/i, "")}`);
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

interface Property {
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

function readTime(property: Property, userZone: string): TimeValue {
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
  const tzid = property.params.get("TZID");
  const zone = tzid && isKnownTimeZone(tzid) ? tzid : userZone;
  return {
    kind: "instant",
    instant: new Date(instantOfFloating(floating, zone)).toISOString(),
    zone,
  };
}

const DURATION = /^([+-])?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/;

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
  userZone: string,
  index: number,
): ImportedEvent {
  const first = (name: string) => props.find((p) => p.name === name);
  const dtstart = first("DTSTART");
  if (!dtstart) throw new IcsError(`VEVENT ${index + 1}: DTSTART`);
  const start = readTime(dtstart, userZone);
  const dtend = first("DTEND");
  const duration = first("DURATION");
  const rruleProp = first("RRULE");
  const rrule = rruleProp ? rruleProp.value.trim() : null;
  if (rrule !== null && parseRule(rrule) === null) throw new IcsError(`RRULE: ${rrule}`);
  const keyOf = (property: Property, value: string): string => {
    const time = readTime({ ...property, value }, userZone);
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
      const t = readTime(dtend, userZone);
      end = t.kind === "date" ? t.day : t.instant.slice(0, 10);
    } else if (duration) {
      const ms = durationMs(duration.value);
      if (ms === null) throw new IcsError(`DURATION: ${duration.value}`);
      end = new Date(Date.parse(`${start.day}T00:00:00.000Z`) + ms).toISOString().slice(0, 10);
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
    const t = readTime(dtend, userZone);
    end = t.kind === "instant" ? t.instant : null;
  } else if (duration) {
    const ms = durationMs(duration.value);
    if (ms === null) throw new IcsError(`DURATION: ${duration.value}`);
    end = new Date(Date.parse(start.instant) + ms).toISOString();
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
  const events: ImportedEvent[] = [];
  const stack: string[] = [];
  let props: Property[] = [];
  let alarms: Property[][] = [];
  for (const line of lines) {
    const property = parseLine(line);
    if (!property) throw new IcsError(line.slice(0, 40));
    if (property.name === "BEGIN") {
      stack.push(property.value.trim().toUpperCase());
      if (stack.at(-1) === "VEVENT") {
        props = [];
        alarms = [];
      } else if (stack.at(-1) === "VALARM" && stack.at(-2) === "VEVENT") {
        alarms.push([]);
      }
      continue;
    }
    if (property.name === "END") {
      const name = property.value.trim().toUpperCase();
      if (stack.pop() !== name) throw new IcsError(`END:${name}`);
      if (name === "VEVENT") events.push(buildEvent(props, alarms, userZone, events.length));
      continue;
    }
    const inside = stack.at(-1);
    if (inside === "VEVENT") props.push(property);
    else if (inside === "VALARM" && stack.at(-2) === "VEVENT") alarms.at(-1)?.push(property);
  }
  if (stack.length !== 0) throw new IcsError(`END:${stack.at(-1) ?? ""}`);
  return events;
}
