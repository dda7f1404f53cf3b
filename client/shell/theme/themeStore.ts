import {
  localKeys,
  readLocal,
  writeLocal,
  type KeyValueStorage,
} from "@data/settings/localPreferences";
import { createObservable, type Observable } from "./observable";
import {
  DARK_CLASS,
  isDarkTheme,
  parseThemeMode,
  PREFERS_DARK_QUERY,
  type ThemeMode,
} from "./themeMode";

/** The operating system's dark-mode preference, as `matchMedia` reports it. */
export interface ColourSchemeQuery {
  readonly matches: boolean;
  addEventListener(type: "change", listener: () => void): void;
}

export interface ThemeEnvironment {
  /** Undefined means the web view's local storage. */
  readonly storage?: KeyValueStorage | null;
  readonly root: { readonly classList: { toggle(name: string, force: boolean): unknown } };
  readonly prefersDark: ColourSchemeQuery | null;
}

export interface ThemeStore {
  readonly mode: Observable<ThemeMode>;
  setMode(mode: ThemeMode): void;
}

export function createThemeStore(env: ThemeEnvironment): ThemeStore {
  const mode = createObservable(parseThemeMode(readLocal(localKeys.theme, env.storage)));
  const apply = () =>
    env.root.classList.toggle(
      DARK_CLASS,
      isDarkTheme(mode.get(), env.prefersDark?.matches ?? false),
    );

  apply();
  // The listener stays for the whole load; it changes something only while the mode is "system".
  env.prefersDark?.addEventListener("change", apply);

  return {
    mode,
    setMode(next) {
      writeLocal(localKeys.theme, next, env.storage);
      mode.set(next);
      apply();
    },
  };
}

let appThemeStore: ThemeStore | null = null;

/** Applies the stored theme to the document; call before the first render so nothing flashes. */
export function startTheme(): ThemeStore {
  appThemeStore ??= createThemeStore({
    root: document.documentElement,
    prefersDark:
      typeof window.matchMedia === "function" ? window.matchMedia(PREFERS_DARK_QUERY) : null,
  });
  return appThemeStore;
}
