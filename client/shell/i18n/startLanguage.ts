import {
  type KeyValueStorage,
  localKeys,
  readLocal,
  writeLocal,
} from "@data/settings/localPreferences";
import type { Catalogue } from "./catalogue";
import type { LocaleCode } from "./locales";
import {
  chooseStartLocale,
  type GeoFetch,
  type LocaleEnvironment,
  languageOfCountry,
  lookUpCountry,
} from "./startLocale";

export interface StartLanguageDeps {
  storage?: KeyValueStorage | null;
  environment: LocaleEnvironment;
  apiBaseUrl: string | undefined;
  fetchGeo: GeoFetch;
  loadCatalogue: (locale: LocaleCode) => Promise<Catalogue>;
  activate: (locale: LocaleCode, catalogue: Catalogue) => void;
  reload: () => void;
}

/**
 * Settles the interface language before the first screen: the stored choice, else the stored
 * automatic value, else a guess, then (only without a stored value) the country look-up, which
 * may store a language and reload once. Resolves "reloading" when the page is about to reload.
 */
export async function startLanguage(deps: StartLanguageDeps): Promise<"ready" | "reloading"> {
  const start = chooseStartLocale(
    {
      chosen: readLocal(localKeys.locale, deps.storage),
      automatic: readLocal(localKeys.localeAuto, deps.storage),
    },
    deps.environment,
  );
  const catalogue = deps.loadCatalogue(start.locale);
  const country = start.needsCountryLookup
    ? lookUpCountry(deps.apiBaseUrl, deps.fetchGeo)
    : Promise.resolve(null);
  try {
    deps.activate(start.locale, await catalogue);
  } catch {
    // A catalogue that fails to load leaves every text in the reference language.
    deps.activate(start.locale, {});
  }

  const found = await country;
  if (found === null) return "ready";
  const language = languageOfCountry(found);
  writeLocal(localKeys.localeAuto, language, deps.storage);
  // Without a remembered value the reloaded page would look up and reload again, forever.
  const remembered = readLocal(localKeys.localeAuto, deps.storage) === language;
  if (language !== start.locale && remembered) {
    deps.reload();
    return "reloading";
  }
  return "ready";
}
