/**
 * The zones the time-zone card offers: every IANA zone the runtime knows, with a city name, the
 * current UTC offset and the zone's localized name, sorted by offset and then by city. The value
 * stored stays the IANA identifier; these texts only help to find it.
 */

export interface TimeZoneChoice {
  /** The IANA identifier, the value stored in `user.tz`. */
  readonly id: string;
  /** The last segment of the identifier, underscores as spaces: "New York". */
  readonly city: string;
  /** Minutes east of UTC at the given moment. */
  readonly offsetMinutes: number;
  /** "UTC+05:30", "UTC−03:00", "UTC". */
  readonly offsetText: string;
  /** The runtime's name of the zone in the interface language ("Mitteleuropäische Zeit"), or "". */
  readonly localName: string;
}

export function cityOf(zone: string): string {
  return (zone.split("/").pop() ?? zone).replace(/_/g, " ");
}

/** Every zone the runtime supports; older runtimes without the list fall back to `fallback`. */
export function supportedTimeZones(fallback: readonly string[]): string[] {
  try {
    const zones = Intl.supportedValuesOf("timeZone");
    if (zones.length > 0) return zones;
  } catch {
    // The runtime has no list of zones.
  }
  return [...fallback];
}

function partOf(zone: string, locale: string, style: "longOffset" | "long", at: Date): string {
  try {
    const parts = new Intl.DateTimeFormat(locale, { timeZone: zone, timeZoneName: style });
    return parts.formatToParts(at).find((part) => part.type === "timeZoneName")?.value ?? "";
  } catch {
    return "";
  }
}

/** Minutes east of UTC of `zone` at `at`; null for a zone the runtime does not know. */
export function offsetMinutesOf(zone: string, at: Date): number | null {
  const text = partOf(zone, "en-US", "longOffset", at);
  if (text === "GMT") return 0;
  const match = /^GMT([+-])(\d{2}):(\d{2})$/.exec(text);
  if (!match) return null;
  const minutes = Number(match[2]) * 60 + Number(match[3]);
  return match[1] === "-" ? -minutes : minutes;
}

export function formatOffset(minutes: number): string {
  if (minutes === 0) return "UTC";
  const sign = minutes > 0 ? "+" : "\u2212";
  const absolute = Math.abs(minutes);
  const hours = String(Math.floor(absolute / 60)).padStart(2, "0");
  const rest = String(absolute % 60).padStart(2, "0");
  return `UTC${sign}${hours}:${rest}`;
}

/** The choices for `zones` at the moment `at`; zones the runtime cannot format are left out. */
export function timeZoneChoices(
  zones: readonly string[],
  at: Date,
  locale: string,
): TimeZoneChoice[] {
  const choices: TimeZoneChoice[] = [];
  for (const id of new Set(zones)) {
    const offsetMinutes = offsetMinutesOf(id, at);
    if (offsetMinutes === null) continue;
    const localName = partOf(id, locale, "long", at);
    choices.push({
      id,
      city: cityOf(id),
      offsetMinutes,
      offsetText: formatOffset(offsetMinutes),
      // A bare offset ("GMT+03:00") says nothing the offset column does not.
      localName: /^(GMT|UTC)([+\-\u2212]|$)/.test(localName) ? "" : localName,
    });
  }
  const collator = new Intl.Collator(locale);
  return choices.sort(
    (a, b) => a.offsetMinutes - b.offsetMinutes || collator.compare(a.city, b.city),
  );
}

function normalized(text: string): string {
  return text
    .toLocaleLowerCase()
    .replace(/[_\s]+/g, " ")
    .replace(/\u2212/g, "-");
}

/**
 * Choices whose city, identifier, localized name or offset contain every word of the query
 * (case, underscores and the minus sign do not matter); all of them for an empty query.
 */
export function filterTimeZoneChoices(
  choices: readonly TimeZoneChoice[],
  query: string,
): TimeZoneChoice[] {
  const words = normalized(query).split(" ").filter(Boolean);
  if (words.length === 0) return [...choices];
  return choices.filter((choice) => {
    const haystack = normalized(
      `${choice.city} ${choice.id} ${choice.localName} ${choice.offsetText}`,
    );
    return words.every((word) => haystack.includes(word));
  });
}
