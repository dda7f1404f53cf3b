import { createDbAdapter, createDbLifecycle } from "./adapter";
import { invoke } from "./bridge/invoke";
import { createGoalsRepository } from "@planning/goals/goalsRepository";
import { createSettingsRepository } from "./settings/settingsRepository";

/** The one adapter of this interface load; every repository is built on it. */
export const db = createDbAdapter(invoke);
export const dbLifecycle = createDbLifecycle(invoke);

// Long-lived repositories shared by all screens; domain issues add theirs here.
export const settingsRepository = createSettingsRepository(db);
export const goalsRepository = createGoalsRepository(db);
