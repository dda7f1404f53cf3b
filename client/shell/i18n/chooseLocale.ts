import { localKeys, writeLocal } from "@data/settings/localPreferences";
import type { LocaleCode } from "./locales";
import { currentLocale } from "./translate";

/** The language menu's action: remember the explicit choice and rebuild every screen. */
export function chooseLocale(code: LocaleCode, reload: () => void = () => location.reload()): void {
  if (code === currentLocale()) return;
  writeLocal(localKeys.locale, code);
  reload();
}
