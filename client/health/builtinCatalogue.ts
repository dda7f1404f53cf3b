import type { LocaleCode } from "@shell/i18n/locales";
import catalogueRows from "./builtin-products.json";

/**
 * The interface's copy of the 161 built-in products: the same file the catalogue migrations are
 * generated from, so names and figures here always equal the seeded rows.
 */

export interface BuiltinProduct {
  id: string;
  name: string;
  names: Readonly<Record<Exclude<LocaleCode, "ru">, string>>;
  kcal_100: number;
}

export const builtinProducts: readonly BuiltinProduct[] = catalogueRows.map((row) => ({
  id: row.id,
  name: row.name,
  names: row.names,
  kcal_100: row.kcal_100,
}));

const byId = new Map(builtinProducts.map((product) => [product.id, product]));
const byRussianName = new Map(builtinProducts.map((product) => [product.name, product]));

type Translations = Readonly<Record<Exclude<LocaleCode, "ru">, string>>;

const portionNames: ReadonlyMap<string, Translations> = new Map<string, Translations>([
  ["банка", { en: "can", pl: "puszka", de: "Dose" }],
  ["баночка", { en: "jar", pl: "słoiczek", de: "Glas" }],
  ["бокал", { en: "glass", pl: "kieliszek", de: "Glas" }],
  ["горсть", { en: "handful", pl: "garść", de: "Handvoll" }],
  ["долька", { en: "segment", pl: "cząstka", de: "Spalte" }],
  ["кусок", { en: "piece", pl: "kawałek", de: "Stück" }],
  ["ломоть", { en: "slice", pl: "kromka", de: "Scheibe" }],
  ["ломтик", { en: "slice", pl: "plaster", de: "Scheibe" }],
  ["мерная ложка", { en: "scoop", pl: "miarka", de: "Messlöffel" }],
  ["пачка", { en: "pack", pl: "opakowanie", de: "Packung" }],
  ["порция", { en: "serving", pl: "porcja", de: "Portion" }],
  ["ряд", { en: "row", pl: "rząd", de: "Riegel" }],
  ["ст. л.", { en: "tbsp", pl: "łyżka", de: "EL" }],
  ["стакан", { en: "glass", pl: "szklanka", de: "Glas" }],
  ["тарелка", { en: "plate", pl: "talerz", de: "Teller" }],
  ["ч. л.", { en: "tsp", pl: "łyżeczka", de: "TL" }],
  ["чашка", { en: "cup", pl: "filiżanka", de: "Tasse" }],
  ["шт.", { en: "pc", pl: "szt.", de: "Stk." }],
  ["яйцо", { en: "egg", pl: "jajko", de: "Ei" }],
]);

/** The built-in product's name in `locale`; the Russian name where no translation exists. */
export function builtinName(id: string, locale: LocaleCode): string | null {
  const product = byId.get(id);
  if (!product) return null;
  return locale === "ru" ? product.name : (product.names[locale] ?? product.name);
}

/** Every name a built-in product has (Russian first); none for other products. */
export function builtinNamesOf(id: string): string[] {
  const product = byId.get(id);
  return product ? [product.name, ...Object.values(product.names)] : [];
}

/** A portion name of the catalogue in `locale`; names outside the table stay as they are. */
export function localizePortionName(name: string | null, locale: LocaleCode): string | null {
  if (name === null || locale === "ru") return name;
  return portionNames.get(name)?.[locale] ?? name;
}

interface LocalizableProduct {
  id: string;
  source: "builtin" | "user";
  name: string;
  portion_name: string | null;
}

/** A product as the interface language shows it: built-in rows get their translated names. */
export function localizeProduct<T extends LocalizableProduct>(product: T, locale: LocaleCode): T {
  if (locale === "ru" || product.source !== "builtin") return product;
  return {
    ...product,
    name: builtinName(product.id, locale) ?? product.name,
    portion_name: localizePortionName(product.portion_name, locale),
  };
}

/**
 * A food entry's title in `locale`: translated only when it is exactly (case included) the
 * Russian name of a built-in product, so what the person typed is never rewritten.
 */
export function localizeFoodTitle(title: string, locale: LocaleCode): string {
  if (locale === "ru") return title;
  const product = byRussianName.get(title);
  return product ? (product.names[locale] ?? title) : title;
}
