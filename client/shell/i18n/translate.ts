import { useSyncExternalStore } from "react";
import { createObservable } from "@shell/theme/observable";
import {
  type Catalogue,
  fillPlaceholders,
  lookup,
  type MessageKey,
  type MessageParams,
} from "./catalogue";
import { type LocaleCode, localeTagOf, referenceLocale } from "./locales";

export interface Translator {
  readonly locale: LocaleCode;
  /** The active language's text, else the Russian one, else the key itself. */
  translate(key: MessageKey, params?: MessageParams): string;
  /** For keys built at run time (`hero.q${n}`); same fallbacks. */
  translateDynamic(key: string, params?: MessageParams): string;
}

export function createTranslator(
  locale: LocaleCode,
  active: Catalogue,
  reference: Catalogue,
): Translator {
  const tag = localeTagOf(locale);
  const translateDynamic = (key: string, params?: MessageParams) =>
    fillPlaceholders(lookup(active, key) ?? lookup(reference, key) ?? key, params, tag);
  return { locale, translate: translateDynamic, translateDynamic };
}

/**
 * The Russian catalogue, every language's fallback. It loads like the others (the first chunk
 * carries no catalogue); until a language is activated `t` answers keys.
 */
let referenceCatalogue: Catalogue = {};

let current: Translator = createTranslator(referenceLocale, referenceCatalogue, referenceCatalogue);

/** The active language, for components that must draw again when it changes. */
const activeLocale = createObservable<LocaleCode>(referenceLocale);

/**
 * Installs a language: `t` and the formatters use it from now on, the page's language attribute
 * follows it (hyphenation, screen readers), and the components that follow the language draw
 * again, keeping their state.
 */
export function activateCatalogue(locale: LocaleCode, catalogue: Catalogue): void {
  if (locale === referenceLocale) referenceCatalogue = catalogue;
  current = createTranslator(locale, catalogue, referenceCatalogue);
  if (typeof document !== "undefined") document.documentElement.lang = locale;
  activeLocale.set(locale);
}

/**
 * Subscribes a component to the active language. The shell's roots (the application, the
 * layout, every page) call it; what they draw is drawn again with the new texts.
 */
export function useActiveLocale(): LocaleCode {
  return useSyncExternalStore(activeLocale.subscribe, activeLocale.get, activeLocale.get);
}

export const t = (key: MessageKey, params?: MessageParams): string =>
  current.translate(key, params);

export const tDynamic = (key: string, params?: MessageParams): string =>
  current.translateDynamic(key, params);

export const currentLocale = (): LocaleCode => current.locale;

/** The locale tag every date, time and number formatting passes. */
export const localeTag = (code: LocaleCode = current.locale): string => localeTagOf(code);

const loadReference = () => import("../locales/ru.json").then((m) => m.default as Catalogue);

const loaders: Readonly<Record<LocaleCode, () => Promise<Catalogue>>> = {
  ru: loadReference,
  en: () => import("../locales/en.json").then((m) => m.default as Catalogue),
  pl: () => import("../locales/pl.json").then((m) => m.default as Catalogue),
  de: () => import("../locales/de.json").then((m) => m.default as Catalogue),
};

/**
 * Fetches a language's catalogue, and the Russian fallback beside another language's (in
 * parallel; a fallback that cannot be fetched leaves the keys as the last resort).
 */
export async function loadCatalogue(locale: LocaleCode): Promise<Catalogue> {
  if (locale === referenceLocale) return loaders[locale]();
  const [catalogue, reference] = await Promise.all([
    loaders[locale](),
    Object.keys(referenceCatalogue).length > 0
      ? referenceCatalogue
      : loadReference().catch(() => null),
  ]);
  if (reference) referenceCatalogue = reference;
  return catalogue;
}
