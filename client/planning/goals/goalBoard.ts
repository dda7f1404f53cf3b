import type { SettingsRepository } from "@data/settings/settingsRepository";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { localDayOf } from "@data/days";
import type { GoalsRepository } from "./goalsRepository";
import type { Goal, ProgressLogEntry } from "./model";

/** Everything the goal screens draw from: the live goals in repository order and their progress. */
export interface GoalBoard {
  goals: Goal[];
  progress: ReadonlyMap<string, number>;
  /** The user's local day and zone at the time of reading; pace and SMART use them. */
  today: string;
  timeZone: string;
}

/**
 * Reads the goal list the way every screen needs it: linked values are brought up to date
 * first, then the progress map is computed, and today's progress log is written in the
 * background without holding up the screen.
 */
export interface BoardLogHooks {
  /** Rows were written to the log, so cached histories are out of date. */
  onLogged?: (rows: readonly ProgressLogEntry[]) => void;
  onLogFailure?: (failure: unknown) => void;
}

export async function loadGoalBoard(
  goalsRepository: GoalsRepository,
  settings: Pick<SettingsRepository, "get">,
  now: Date = new Date(),
  hooks: BoardLogHooks = {},
): Promise<GoalBoard> {
  const [storedZone, listed] = await Promise.all([settings.get("user.tz"), goalsRepository.list()]);
  const timeZone = effectiveTimeZone(storedZone);
  const today = localDayOf(now, timeZone);
  let goals = listed;
  if (await goalsRepository.refreshLinkedValues(goals, today, timeZone)) {
    goals = await goalsRepository.list();
  }
  const progress = await goalsRepository.progressMap(goals);
  goalsRepository
    .logAllProgress(today, progress)
    .then((rows) => {
      if (rows.length > 0) hooks.onLogged?.(rows);
    })
    .catch(
      hooks.onLogFailure ?? ((failure: unknown) => console.error("progress log failed", failure)),
    );
  return { goals, progress, today, timeZone };
}
