/**
 * The message catalogue.
 *
 * - One file per language: shell/locales/ru.json, en.json, pl.json, de.json. Each is a nested
 *   JSON object whose leaves are texts; a key is the dot-joined path ("db.startOver").
 * - Russian is the reference: every key exists in all four files, with the same placeholders
 *   ({name}: letters, digits, underscores). catalogue.test.ts checks both.
 * - A new section is a new top-level object added to all four files at once. Texts carry no
 *   markup. A word that follows a count takes the language's plural form from
 *   `{n|form|form|…}`: the forms in CLDR's category order (one, few, many, other for Russian
 *   and Polish; one, other for English and German), chosen by the number in `n`:
 *   "{n} {n|день|дня|дней|дня}", "{n} {n|day|days}".
 * - In code: `t("db.startOver")` (keys are typed from ru.json), `t("account.tz.system",
 *   { tz })` for placeholders, `tDynamic(key)` for keys built at run time. A missing text
 *   falls back to Russian, then to the key itself.
 * - The language is fixed for one interface load; only ru.json is in the initial bundle, the
 *   active language is loaded before the first screen.
 */
import type ru from "../locales/ru.json";

/** A catalogue: nested objects whose leaves are texts. */
export interface Catalogue {
  [part: string]: string | Catalogue;
}

type LeafPaths<T, Prefix extends string = ""> = {
  [K in keyof T & string]: T[K] extends string
    ? `${Prefix}${K}`
    : LeafPaths<T[K], `${Prefix}${K}.`>;
}[keyof T & string];

/** Every key of the reference (Russian) catalogue, dot-joined. */
export type MessageKey = LeafPaths<typeof ru>;

/** Placeholder values; each is turned into text. */
export type MessageParams = Readonly<Record<string, string | number | boolean | null>>;

/** Walks the catalogue along the dot-separated key; only a text at the end counts. */
export function lookup(catalogue: Catalogue, key: string): string | undefined {
  let node: string | Catalogue | undefined = catalogue;
  for (const part of key.split(".")) {
    if (node === undefined || typeof node === "string") return undefined;
    node = Object.prototype.hasOwnProperty.call(node, part) ? node[part] : undefined;
  }
  return typeof node === "string" ? node : undefined;
}

const placeholder = /\{([A-Za-z0-9_]+)\}/g;
const pluralChoice = /\{([A-Za-z0-9_]+)\|([^{}]*)\}/g;
const CATEGORY_ORDER: readonly Intl.LDMLPluralRule[] = [
  "zero",
  "one",
  "two",
  "few",
  "many",
  "other",
];

/** The form of `forms` (in CLDR category order) that the language uses for `count`. */
export function pluralForm(forms: readonly string[], count: number, localeTag: string): string {
  const rules = new Intl.PluralRules(localeTag);
  const categories = CATEGORY_ORDER.filter((category) =>
    rules.resolvedOptions().pluralCategories.includes(category),
  );
  const at = categories.indexOf(rules.select(count));
  return forms[at] ?? forms[forms.length - 1] ?? "";
}

/**
 * Fills the placeholders named in `params`; the others stay as written, braces included. A
 * plural choice `{n|…}` takes the form for the number in `n` in the language `localeTag`.
 */
export function fillPlaceholders(
  text: string,
  params?: MessageParams,
  localeTag = "ru-RU",
): string {
  if (!params) return text;
  return text
    .replace(pluralChoice, (whole, name: string, forms: string) => {
      if (!Object.prototype.hasOwnProperty.call(params, name)) return whole;
      const count = Number(params[name]);
      return Number.isFinite(count) ? pluralForm(forms.split("|"), count, localeTag) : whole;
    })
    .replace(placeholder, (whole, name: string) =>
      Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
    );
}

export function placeholdersOf(text: string): string[] {
  return [...text.matchAll(placeholder)].map((m) => m[1] ?? "").sort();
}

/** All dot-joined leaf keys of a catalogue (for consistency checks). */
export function keysOf(catalogue: Catalogue, prefix = ""): string[] {
  return Object.entries(catalogue).flatMap(([part, value]) =>
    typeof value === "string" ? [`${prefix}${part}`] : keysOf(value, `${prefix}${part}.`),
  );
}
