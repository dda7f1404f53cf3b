export const THEME_MODES = ["light", "dark", "system"] as const;
export type ThemeMode = (typeof THEME_MODES)[number];

/** The default of the setting `ui.theme`. */
export const DEFAULT_THEME_MODE: ThemeMode = "system";

export const DARK_CLASS = "dark";
export const PREFERS_DARK_QUERY = "(prefers-color-scheme: dark)";

export function parseThemeMode(stored: string | null): ThemeMode {
  return (THEME_MODES as readonly string[]).includes(stored ?? "")
    ? (stored as ThemeMode)
    : DEFAULT_THEME_MODE;
}

export function isDarkTheme(mode: ThemeMode, systemPrefersDark: boolean): boolean {
  return mode === "dark" || (mode === "system" && systemPrefersDark);
}
