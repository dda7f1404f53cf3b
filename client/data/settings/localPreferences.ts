/**
 * Per-installation display preferences in the web view's local storage (not in the database,
 * not synced). Storage that cannot be read or written behaves as empty: reads give nothing and
 * writes are lost, never an error.
 */
export const localKeys = {
  locale: "dovrik.locale",
  localeAuto: "dovrik.locale.auto",
  theme: "dovrik.theme",
  photos: "dovrik.photos",
} as const;

export type LocalKey = (typeof localKeys)[keyof typeof localKeys];

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function defaultStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function readLocal(key: LocalKey, storage = defaultStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeLocal(key: LocalKey, value: string, storage = defaultStorage()): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Full or forbidden storage: the preference is simply not remembered.
  }
}
