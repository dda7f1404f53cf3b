// Loaded into the host's page by habit-list.mjs: the real habits repository over the real bridge,
// then what the page computes from it (streaks, rates, this week's count, the year grid).
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createHabitsRepository } from "@planning/habits/habitsRepository";
import { loadHabitList } from "@planning/habits/habitList";
import { yearGrid } from "@planning/habits/yearGrid";

const habits = createHabitsRepository(createDbAdapter(invoke));

async function measure(today: string) {
  const start = performance.now();
  // The two reads the list query makes, as it makes them (in parallel); the statistics alone are
  // timed by a second pass over the same rows without the database.
  const list = await loadHabitList(habits, false, today);
  const loaded = performance.now();
  let cells = 0;
  for (const item of list.items) cells += yearGrid(item.schedule, item.ticked, today).length * 7;
  const done = performance.now();
  const statsStart = performance.now();
  const rowsAgain = {
    list: async () => list.items.map((item) => item.habit),
    doneSince: async () => new Map(list.items.map((item) => [item.habit.id, new Set(item.ticked)])),
  };
  await loadHabitList(rowsAgain, false, today);
  const statsOnly = performance.now() - statsStart;
  return {
    readsAndStats: loaded - start,
    stats: statsOnly,
    grid: done - loaded,
    total: done - start,
    habits: list.items.length,
    ticks: list.items.reduce((sum, item) => sum + item.ticked.size, 0),
    cells,
  };
}

(window as unknown as { __habitListBench: typeof measure }).__habitListBench = measure;
