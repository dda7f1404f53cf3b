// Loaded into the host's page by progress-map.mjs: the real repository over the real bridge.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createGoalsRepository } from "@planning/goals/goalsRepository";

const repository = createGoalsRepository(createDbAdapter(invoke));

async function measure() {
  const start = performance.now();
  const goals = await repository.list();
  const listed = performance.now();
  const map = await repository.progressMap(goals);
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
