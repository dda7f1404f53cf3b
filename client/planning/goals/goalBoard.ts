import type { DomainQueryKey } from "@data/queryKeys";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { localDayOf } from "@data/days";
import { compareGoalOrder } from "./goalFilters";
import { goalKeys } from "./goalKeys";
import type { GoalsRepositories } from "./goalsRepositories";
import { linkedValueChanges } from "./linkedValues";
import type { Goal } from "./model";

/** Everything the goal screens draw from: the live goals in repository order and their progress. */
export interface GoalBoard {
  goals: Goal[];
  progress: ReadonlyMap<string, number>;
  /** The user's local day and zone at the time of reading; pace and SMART use them. */
  today: string;
  timeZone: string;
}

/** How the board's own writes reach the database: as mutations of the goals domain. */
export interface BoardWrites {
  /** Runs the write and marks the named reads stale; the stream hears of it either way. */
  run(write: () => Promise<void>, staleKeys: readonly DomainQueryKey[]): Promise<void>;
  /** A failed progress-log write holds up nothing; it is only reported. */
  onLogFailure?: (failure: unknown) => void;
}

export type BoardRepositories = Pick<
  GoalsRepositories,
  "goals" | "progress" | "health" | "finance" | "business" | "settings"
>;

/**
 * Reads the goal list the way every screen needs it. Linked values are brought up to date first
 * (a write, then the list is read again), then the progress map is computed; today's progress
 * log is written in the background without holding up the screen. Both writes go through
 * `writes`, so background engines learn of them like of any other change.
 */
export async function loadGoalBoard(
  repositories: BoardRepositories,
  writes: BoardWrites,
  now: Date = new Date(),
): Promise<GoalBoard> {
  const { goals: goalsRepository, progress: progressRepository } = repositories;
  const [storedZone, listed] = await Promise.all([
    repositories.settings.get("user.tz"),
    goalsRepository.list(),
  ]);
  const timeZone = effectiveTimeZone(storedZone);
  const today = localDayOf(now, timeZone);
  let goals = listed;
  const changes = await linkedValueChanges(goals, today, timeZone, repositories);
  if (changes.length > 0) {
    // The board is the one read that shows current values, and it reads them again just below.
    await writes.run(() => goalsRepository.setCurrentValues(changes), []);
    goals = await goalsRepository.list();
  }
  const progress = await progressRepository.progressMap(goals);
  logProgress(progressRepository, writes, today, progress).catch(
    writes.onLogFailure ?? ((failure: unknown) => console.error("progress log failed", failure)),
  );
  return { goals, progress, today, timeZone };
}

async function logProgress(
  progressRepository: BoardRepositories["progress"],
  writes: BoardWrites,
  today: string,
  progress: ReadonlyMap<string, number>,
): Promise<void> {
  const rows = await progressRepository.plannedLog(today, progress);
  if (rows.length === 0) return;
  await writes.run(() => progressRepository.writeLog(rows), [goalKeys.allHistories]);
}

/** The board with a goal that is being created, in list order and at 0 % until it is read. */
export function boardWithGoal(board: GoalBoard, goal: Goal): GoalBoard {
  const goals = [...board.goals.filter((known) => known.id !== goal.id), goal].sort(
    compareGoalOrder,
  );
  const progress = new Map(board.progress);
  if (!progress.has(goal.id)) progress.set(goal.id, 0);
  return { ...board, goals, progress };
}
