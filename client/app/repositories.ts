import { createDbAdapter, createDbLifecycle } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createRepositories } from "@data/repositories";
import { settingsRepositoryFactory } from "@data/settings/settingsRepository";
import { modules } from "./modules";

/** The one adapter of this interface load; every repository is built on it. */
export const db = createDbAdapter(invoke);
export const dbLifecycle = createDbLifecycle(invoke);

/** The long-lived repositories shared by all screens. */
export const repositories = createRepositories(db, [
  settingsRepositoryFactory,
  ...modules.flatMap((module) => (module.repositories ? [module.repositories] : [])),
]);
