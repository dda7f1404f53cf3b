import { isLocaleCode, type LocaleCode } from "./locales";

export interface StoredLocales {
  /** The user's explicit choice ("dovrik.locale"). */
  chosen: string | null;
  /** The language found once by the country look-up ("dovrik.locale.auto"). */
  automatic: string | null;
}

export interface LocaleEnvironment {
  /** The system's IANA time zone, "UTC" when unknown. */
  timeZone: string;
  /** The browser engine's preferred languages, in order. */
  languages: readonly string[];
}

export interface StartLocale {
  locale: LocaleCode;
  /** True when neither stored value was valid, so the country look-up should run. */
  needsCountryLookup: boolean;
}

const kazakhZones = ["Almaty", "Qostanay", "Aqtobe", "Aqtau", "Atyrau", "Oral", "Qyzylorda"];
const russianEuropeZones = [
  "Moscow",
  "Kaliningrad",
  "Samara",
  "Volgograd",
  "Saratov",
  "Ulyanovsk",
  "Astrakhan",
  "Kirov",
  "Simferopol",
];
const russianAsiaZones = [
  "Yekaterinburg",
  "Omsk",
  "Novosibirsk",
  "Barnaul",
  "Tomsk",
  "Novokuznetsk",
  "Krasnoyarsk",
  "Irkutsk",
  "Chita",
  "Yakutsk",
  "Khandyga",
  "Vladivostok",
  "Ust-Nera",
  "Magadan",
  "Sakhalin",
  "Srednekolymsk",
  "Kamchatka",
  "Anadyr",
];

const zoneCountries = new Map<string, string>([
  ["Europe/Minsk", "BY"],
  ["Europe/Warsaw", "PL"],
  ["Europe/Berlin", "DE"],
  ["Europe/Busingen", "DE"],
  ...kazakhZones.map((z): [string, string] => [`Asia/${z}`, "KZ"]),
  ...russianEuropeZones.map((z): [string, string] => [`Europe/${z}`, "RU"]),
  ...russianAsiaZones.map((z): [string, string] => [`Asia/${z}`, "RU"]),
]);

export function countryFromTimeZone(timeZone: string): string | null {
  return zoneCountries.get(timeZone) ?? null;
}

export function languageOfCountry(country: string): LocaleCode {
  switch (country.toUpperCase()) {
    case "RU":
    case "BY":
    case "KZ":
      return "ru";
    case "PL":
      return "pl";
    case "DE":
      return "de";
    default:
      return "en";
  }
}

const browserLanguageMap: Readonly<Record<string, LocaleCode>> = {
  ru: "ru",
  be: "ru",
  pl: "pl",
  de: "de",
  en: "en",
};

/** The language guessed from the time zone's country, else the browser's languages, else en. */
export function guessLocale(environment: LocaleEnvironment): LocaleCode {
  const country = countryFromTimeZone(environment.timeZone);
  if (country) return languageOfCountry(country);
  for (const language of environment.languages) {
    const match = browserLanguageMap[language.slice(0, 2).toLowerCase()];
    if (match) return match;
  }
  return "en";
}

export function chooseStartLocale(
  stored: StoredLocales,
  environment: LocaleEnvironment,
): StartLocale {
  if (isLocaleCode(stored.chosen)) return { locale: stored.chosen, needsCountryLookup: false };
  if (isLocaleCode(stored.automatic))
    return { locale: stored.automatic, needsCountryLookup: false };
  return { locale: guessLocale(environment), needsCountryLookup: true };
}

export type GeoFetch = (url: string, init: { signal: AbortSignal }) => Promise<Response>;

export const countryLookupLimitMs = 1500;

/**
 * Asks the product's server for the visitor's country. Any failure, an empty answer or the
 * time limit gives null; the whole look-up, body included, never takes longer than the limit.
 */
export async function lookUpCountry(
  apiBaseUrl: string | undefined,
  fetchImpl: GeoFetch,
  limitMs = countryLookupLimitMs,
): Promise<string | null> {
  if (!apiBaseUrl) return null;
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<null>((resolve) => {
    timer = setTimeout(() => {
      controller.abort();
      resolve(null);
    }, limitMs);
  });
  const request = (async () => {
    try {
      const response = await fetchImpl(`${apiBaseUrl.replace(/\/+$/, "")}/geo`, {
        signal: controller.signal,
      });
      if (!response.ok) return null;
      const body: unknown = await response.json();
      const country = (body as { country?: unknown } | null)?.country;
      return typeof country === "string" && country.trim() !== "" ? country.trim() : null;
    } catch {
      return null;
    }
  })();
  try {
    return await Promise.race([request, deadline]);
  } finally {
    clearTimeout(timer);
  }
}
