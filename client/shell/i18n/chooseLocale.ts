import { localKeys, writeLocal } from "@data/settings/localPreferences";
import type { Catalogue } from "./catalogue";
import type { LocaleCode } from "./locales";
import { activateCatalogue, currentLocale, loadCatalogue } from "./translate";

export interface ChooseLocaleDeps {
  load: (code: LocaleCode) => Promise<Catalogue>;
  activate: (code: LocaleCode, catalogue: Catalogue) => void;
  /** The last resort when the catalogue cannot be fetched: the next load starts in it. */
  reload: () => void;
}

const defaultDeps: ChooseLocaleDeps = {
  load: loadCatalogue,
  activate: activateCatalogue,
  reload: () => location.reload(),
};

/**
 * The language menu's action: remember the explicit choice and switch in place, so typed text,
 * the page's address and the query cache survive.
 */
export async function chooseLocale(
  code: LocaleCode,
  deps: ChooseLocaleDeps = defaultDeps,
): Promise<void> {
  if (code === currentLocale()) return;
  writeLocal(localKeys.locale, code);
  let catalogue: Catalogue;
  try {
    catalogue = await deps.load(code);
  } catch {
    deps.reload();
    return;
  }
  deps.activate(code, catalogue);
}
