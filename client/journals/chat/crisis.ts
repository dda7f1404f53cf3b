import type { JsonValue } from "@data/settings/defaults";

/**
 * The crisis dialog's rules: the country first offered, the helpline list the server sends
 * (kept as the last good copy in settings) and the number a call button dials.
 */

export const CRISIS_COUNTRIES = ["RU", "BY", "PL", "OTHER"] as const;
export type CrisisCountry = (typeof CRISIS_COUNTRIES)[number];

export interface Helpline {
  name: string;
  phone: string;
  hours: string | null;
}

export interface HelplineList {
  verified: boolean;
  countries: Partial<Record<Exclude<CrisisCountry, "OTHER">, Helpline[]>>;
  checkedAt: string | null;
}

/** How long a fetched list is used before the server is asked again. */
export const HELPLINES_FRESH_MS = 60 * 60 * 1000;

const RUSSIAN_ZONES = new Set([
  "Europe/Moscow",
  "Europe/Kaliningrad",
  "Europe/Samara",
  "Europe/Volgograd",
  "Europe/Saratov",
  "Europe/Ulyanovsk",
  "Europe/Astrakhan",
  "Europe/Kirov",
  "Asia/Yekaterinburg",
  "Asia/Omsk",
  "Asia/Novosibirsk",
  "Asia/Barnaul",
  "Asia/Tomsk",
  "Asia/Novokuznetsk",
  "Asia/Krasnoyarsk",
  "Asia/Irkutsk",
  "Asia/Chita",
  "Asia/Yakutsk",
  "Asia/Khandyga",
  "Asia/Vladivostok",
  "Asia/Ust-Nera",
  "Asia/Magadan",
  "Asia/Sakhalin",
  "Asia/Srednekolymsk",
  "Asia/Kamchatka",
  "Asia/Anadyr",
]);

export function countryOfZone(zone: string): CrisisCountry {
  if (zone === "Europe/Minsk") return "BY";
  if (zone === "Europe/Warsaw") return "PL";
  return RUSSIAN_ZONES.has(zone) ? "RU" : "OTHER";
}

export function isCrisisCountry(value: unknown): value is CrisisCountry {
  return typeof value === "string" && (CRISIS_COUNTRIES as readonly string[]).includes(value);
}

/** The stored choice when it is one of the four, else the guess from the system zone. */
export function initialCountry(stored: unknown, systemZone: string): CrisisCountry {
  return isCrisisCountry(stored) ? stored : countryOfZone(systemZone);
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

function readHelplines(value: unknown): Helpline[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item: unknown) => {
    if (item === null || typeof item !== "object") return [];
    const record = item as Record<string, unknown>;
    const name = text(record.name).trim();
    const phone = text(record.phone).trim();
    if (name === "" || phone === "") return [];
    const hours = text(record.hours).trim();
    return [{ name, phone, hours: hours === "" ? null : hours }];
  });
}

/** The list as sent by the server or as kept in settings; null when it is not a list at all. */
export function readHelplineList(value: unknown): HelplineList | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const countries = record.countries;
  if (countries === null || typeof countries !== "object" || Array.isArray(countries)) return null;
  const byCountry = countries as Record<string, unknown>;
  const checked = text(record.checked_at).trim();
  return {
    verified: record.verified === true,
    countries: {
      RU: readHelplines(byCountry.RU),
      BY: readHelplines(byCountry.BY),
      PL: readHelplines(byCountry.PL),
    },
    checkedAt: checked === "" ? null : checked,
  };
}

/** What settings keep: the same shape the server sends, so either reads the same way. */
export function storedHelplineList(list: HelplineList): JsonValue {
  const countries: Record<string, JsonValue> = {};
  for (const [country, lines] of Object.entries(list.countries)) {
    countries[country] = lines.map(({ name, phone, hours }) => ({ name, phone, hours }));
  }
  return { verified: list.verified, countries, checked_at: list.checkedAt };
}

/** The contacts shown: only from a verified list and only for a named country. */
export function helplinesFor(list: HelplineList | null, country: CrisisCountry): Helpline[] {
  if (!list?.verified || country === "OTHER") return [];
  return list.countries[country] ?? [];
}

/** The `tel:` link of a phone text: its digits and plus signs, at most 16 of them. */
export function telLink(phone: string): string {
  return `tel:${phone.replace(/[^\d+]/gu, "").slice(0, 16)}`;
}
