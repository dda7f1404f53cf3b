import type { DbAdapter } from "../adapter";
import { repositoryKey, type RepositoryFactory } from "../repositories";
import { defaultOf, type JsonValue } from "./defaults";

export interface SettingsRepository {
  /** The stored value, or the default when there is no row or its text is not JSON. */
  get(key: string): Promise<JsonValue | undefined>;
  /** Stores the value's JSON text, replacing an existing row. */
  set(key: string, value: JsonValue): Promise<void>;
}

export function createSettingsRepository(db: DbAdapter): SettingsRepository {
  return {
    async get(key) {
      const rows = await db.query<{ value: unknown }>("SELECT value FROM settings WHERE key = ?", [
        key,
      ]);
      const text = rows[0]?.value;
      if (typeof text === "string") {
        try {
          return JSON.parse(text) as JsonValue;
        } catch {
          // An unreadable value reads as the default; it is left as it is.
        }
      }
      return defaultOf(key);
    },
    async set(key, value) {
      await db.execute(
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        [key, JSON.stringify(value)],
      );
    },
  };
}

export const settingsRepositoryKey = repositoryKey<SettingsRepository>("settings");

export const settingsRepositoryFactory: RepositoryFactory<SettingsRepository> = {
  key: settingsRepositoryKey,
  create: (db) => createSettingsRepository(db),
};
