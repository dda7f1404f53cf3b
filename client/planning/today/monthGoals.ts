import { addDays, firstDayOfMonth, lastDayOfMonth, monthOf } from "@data/days";
import { localDayOf } from "@data/localDay";
import { effectiveTimeZone } from "@data/settings/timeZone";
import type { BoardRepositories, BoardWrites } from "@planning/goals/goalBoard";
import { goalKeys } from "@planning/goals/goalKeys";
import type { GoalsRepository } from "@planning/goals/goalsRepository";
import { linkedValueChanges } from "@planning/goals/linkedValues";
import type { Goal } from "@planning/goals/model";
import { activeMonthGoals } from "./monthlyReview";

/** The goals card of the Today page: the month's first active goals and their progress. */
export interface MonthGoals {
  goals: Goal[];
  progress: ReadonlyMap<string, number>;
  today: string;
}

export type MonthGoalsRepositories = Omit<BoardRepositories, "goals"> & {
  goals: Pick<GoalsRepository, "activeMonthGoalsAround" | "childrenOf" | "setCurrentValues">;
};

/**
 * Reads only what the card shows, whatever the length of the person's history: the active
 * month goals of the current month (in goal order, at most `goals.today_widget_limit`), the sub-goals an averaging
 * one needs, and the values, milestones and ticks of those goals. Linked values and the day's
 * progress log are brought up to date for these goals alone, and only where they changed.
 */
export async function loadMonthGoals(
  repositories: MonthGoalsRepositories,
  writes: BoardWrites,
  now: Date = new Date(),
): Promise<MonthGoals> {
  // The zone is not known before the first answer: ask for a span that holds the current month
  // in every zone, then keep the month the person's zone gives.
  const utcToday = now.toISOString().slice(0, 10);
  const from = firstDayOfMonth(monthOf(addDays(utcToday, -1)));
  const to = lastDayOfMonth(monthOf(addDays(utcToday, 1)));
  const [storedZone, storedLimit, candidates] = await Promise.all([
    repositories.settings.get("user.tz"),
    repositories.settings.get("goals.today_widget_limit"),
    repositories.goals.activeMonthGoalsAround(from, to),
  ]);
  const limit = typeof storedLimit === "number" && storedLimit > 0 ? storedLimit : 5;
  const timeZone = effectiveTimeZone(storedZone);
  const today = localDayOf(now, timeZone);
  let goals = activeMonthGoals(candidates, monthOf(today), timeZone).slice(0, limit);
  const averaging = goals.filter(
    (goal) => goal.goal_type === "classic" && goal.progress_mode === "auto",
  );
  const children = await repositories.goals.childrenOf(averaging.map((goal) => goal.id));

  const changes = await linkedValueChanges(goals, today, timeZone, repositories);
  if (changes.length > 0) {
    await writes.run(() => repositories.goals.setCurrentValues(changes), []);
    const changed = new Map(changes.map((change) => [change.id, change.current_value]));
    goals = goals.map((goal) =>
      changed.has(goal.id) ? { ...goal, current_value: changed.get(goal.id) ?? null } : goal,
    );
  }
  const all = await repositories.progress.progressOf([...goals, ...children]);
  const progress = new Map(goals.map((goal) => [goal.id, all.get(goal.id) ?? 0]));
  logProgress(repositories.progress, writes, today, progress).catch(
    writes.onLogFailure ?? ((failure: unknown) => console.error("progress log failed", failure)),
  );
  return { goals, progress, today };
}

async function logProgress(
  progressRepository: MonthGoalsRepositories["progress"],
  writes: BoardWrites,
  today: string,
  progress: ReadonlyMap<string, number>,
): Promise<void> {
  const rows = await progressRepository.plannedLog(today, progress, "only");
  if (rows.length === 0) return;
  await writes.run(() => progressRepository.writeLog(rows), [goalKeys.allHistories]);
}
