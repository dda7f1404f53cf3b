// Loaded into the host's page by progress-map.mjs: the real repositories over the real bridge.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { createGoalsRepositories } from "@planning/goals/goalsRepositories";

const db = createDbAdapter(invoke);
const { goals: goalsRepository, progress } = createGoalsRepositories(
  db,
  createSettingsRepository(db),
);

async function measure() {
  const start = performance.now();
  const goals = await goalsRepository.list();
  const listed = performance.now();
  const map = await progress.progressMap(goals);
  const done = performance.now();
  return {
    list: listed - start,
    map: done - listed,
    total: done - start,
    goals: map.size,
  };
}

(
  window as unknown as { __goalsProgressBench: typeof measure }
).__goalsProgressBench = measure;
