/** Interface languages in menu order; Russian is the reference language. */
export const localeCodes = ["ru", "en", "pl", "de"] as const;

export type LocaleCode = (typeof localeCodes)[number];

export const referenceLocale: LocaleCode = "ru";

export const localeNames: Readonly<Record<LocaleCode, string>> = {
  ru: "Русский",
  en: "English",
  pl: "Polski",
  de: "Deutsch",
};

const localeTags: Readonly<Record<LocaleCode, string>> = {
  ru: "ru-RU",
  en: "en-GB",
  pl: "pl-PL",
  de: "de-DE",
};

export function isLocaleCode(value: unknown): value is LocaleCode {
  return typeof value === "string" && (localeCodes as readonly string[]).includes(value);
}

export function localeTagOf(code: LocaleCode): string {
  return localeTags[code];
}
