import type { DbAdapter, Row, Statement } from "@data/adapter";
import { newId } from "@data/ids";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import {
  createTableRepository,
  type ListOptions,
  type RepositoryClock,
  type TableRepository,
} from "@data/tableRepository";
import { nowTimestamp } from "@data/time";
import { compareGoalOrder } from "./goalFilters";
import { factsFromAggregates, goalFromRow, goalValueFromRow, milestoneFromRow } from "./goalRows";
import { checkMove, planDelete, type MoveFailure } from "./hierarchy";
import { followsLinkedSource, goalPeriod, planLinkedRefresh } from "./linkedSources";
import { readLinkedValue } from "./linkedValues";
import {
  GOAL_DEFAULTS,
  type Goal,
  type GoalFields,
  type GoalStatus,
  type GoalValue,
  type Milestone,
  type ProgressLogEntry,
} from "./model";
import { computeProgressMap, needsProgressSources } from "./progress";
import { HISTORY_LENGTH, planProgressLog } from "./progressLog";

/** Every writable column of `goals`; `id` and the timestamps are managed by the base. */
export const GOAL_COLUMNS = [
  "parent_id",
  "level",
  "title",
  "description",
  "area",
  "metric_unit",
  "start_value",
  "target_value",
  "current_value",
  "due_date",
  "status",
  "status_reason",
  "progress_mode",
  "progress_manual",
  "linked_metric",
  "achievable_confirmed",
  "sort",
  "goal_type",
] as const satisfies readonly (keyof GoalFields)[];

export class GoalMoveError extends Error {
  constructor(readonly reason: MoveFailure) {
    super(`Нельзя перенести цель: ${reason}`);
    this.name = "GoalMoveError";
  }
}

export type NewGoal = Partial<GoalFields> & Pick<GoalFields, "title" | "level" | "area">;
export type GoalPatch = Partial<GoalFields>;

export interface ProgressHistoryEntry {
  date: string;
  progress: number;
}

export interface GoalsRepository extends TableRepository<Goal> {
  /** Creates a goal; columns the caller leaves out get the goal defaults. */
  create(values: NewGoal, id?: string): Promise<Goal>;
  update(id: string, patch: GoalPatch): Promise<Goal>;
  /** A status change without a reason clears the stored one. */
  setStatus(id: string, status: GoalStatus, reason?: string | null): Promise<Goal>;
  move(id: string, parentId: string | null): Promise<Goal>;
  /** Frees the direct children, then soft-deletes the goal, in one transaction. */
  deleteGoal(id: string): Promise<void>;
  milestones(goalId: string): Promise<Milestone[]>;
  addMilestone(goalId: string, title: string): Promise<void>;
  setMilestone(id: string, done: boolean): Promise<void>;
  removeMilestone(id: string): Promise<void>;
  values(goalId: string): Promise<GoalValue[]>;
  addValue(goalId: string, date: string, value: number, note: string | null): Promise<void>;
  removeValue(id: string): Promise<void>;
  /** Progress of every given live goal (all live goals when none are given). */
  progressMap(goals?: readonly Goal[]): Promise<Map<string, number>>;
  /** Writes today's row for every goal whose progress moved; returns the rows written. */
  logAllProgress(date: string, progress?: ReadonlyMap<string, number>): Promise<ProgressLogEntry[]>;
  progressHistory(goalId: string): Promise<ProgressHistoryEntry[]>;
  /** Brings `current_value` of active linked goals up to date; true when any goal changed. */
  refreshLinkedValues(goals: readonly Goal[], today: string, timeZone: string): Promise<boolean>;
  /** Titles of the habits, not archived, that count towards the goal. */
  linkedHabitTitles(goalId: string): Promise<string[]>;
}

/**
 * The three bulk reads of the progress map (values, milestones, habit check-ins), aggregated per
 * goal by the database and sent in one statement so the map costs one round trip to the host.
 * Check-ins count from the goal's creation day (its UTC date); archived habits still count.
 * NOT INDEXED: one pass over the table and a sort beats walking the goal index with a row
 * lookup per value (about half the time with 20,000 values).
 */
const PROGRESS_FACTS_SQL = `
  SELECT 'values' AS source, goal_id, SUM(value) AS amount, COUNT(*) AS n
    FROM goal_values NOT INDEXED WHERE deleted_at IS NULL GROUP BY goal_id
  UNION ALL
  SELECT 'milestones', goal_id, SUM(done = 1), COUNT(*)
    FROM goal_milestones NOT INDEXED WHERE deleted_at IS NULL GROUP BY goal_id
  UNION ALL
  SELECT 'habits', h.goal_id, 0, COUNT(*)
    FROM habit_checks c
    JOIN habits h ON h.id = c.habit_id
    JOIN goals g ON g.id = h.goal_id
   WHERE c.done = 1 AND h.deleted_at IS NULL AND g.deleted_at IS NULL
     AND c.date >= substr(g.created_at, 1, 10)
   GROUP BY h.goal_id`;

const systemClock: RepositoryClock = { newId, now: () => nowTimestamp() };

export function createGoalsRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): GoalsRepository {
  const goals = createTableRepository<Goal>(
    db,
    { table: "goals", columns: GOAL_COLUMNS, orderBy: "sort ASC", fromRow: goalFromRow },
    clock,
  );
  const milestoneRows = createTableRepository(
    db,
    { table: "goal_milestones", columns: ["goal_id", "title", "done", "sort"] },
    clock,
  );
  const valueRows = createTableRepository(
    db,
    { table: "goal_values", columns: ["goal_id", "date", "value", "note"] },
    clock,
  );

  async function list(options?: ListOptions): Promise<Goal[]> {
    const rows = await goals.list(options);
    return rows.sort(compareGoalOrder);
  }

  async function progressMap(given?: readonly Goal[]): Promise<Map<string, number>> {
    const live = given ?? (await list());
    if (!needsProgressSources(live)) return computeProgressMap(live);
    const rows = await db.query(PROGRESS_FACTS_SQL);
    return computeProgressMap(live, factsFromAggregates(rows));
  }

  return {
    ...goals,
    list,
    create: (values, id) => goals.create({ ...GOAL_DEFAULTS, ...values }, id),
    update: (id, patch) => goals.update(id, patch),

    setStatus: (id, status, reason = null) => goals.update(id, { status, status_reason: reason }),

    async move(id, parentId) {
      const check = checkMove(await list(), id, parentId);
      if (!check.ok) throw new GoalMoveError(check.reason);
      return goals.update(id, { parent_id: parentId });
    },

    async deleteGoal(id) {
      const children = await list({ where: { parent_id: id } });
      const plan = planDelete(children, id);
      const now = clock.now();
      const statements: Statement[] = plan.orphanIds.map((childId) => ({
        sql: "UPDATE goals SET parent_id = NULL, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
        params: [now, childId],
      }));
      statements.push({
        sql: "UPDATE goals SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
        params: [now, now, plan.deleteId],
      });
      await db.batch(statements);
    },

    async milestones(goalId) {
      const rows = await db.query(
        `SELECT id, title, done, sort FROM goal_milestones
          WHERE goal_id = ? AND deleted_at IS NULL ORDER BY sort ASC, created_at ASC`,
        [goalId],
      );
      return rows.map(milestoneFromRow);
    },

    async addMilestone(goalId, title) {
      const now = clock.now();
      // One statement, so two quick adds cannot both take the same position; deleted
      // milestones keep their positions reserved.
      await db.execute(
        `INSERT INTO goal_milestones (id, goal_id, title, done, sort, created_at, updated_at)
         SELECT ?, ?, ?, 0, COALESCE(MAX(sort), 0) + 1, ?, ? FROM goal_milestones WHERE goal_id = ?`,
        [clock.newId(), goalId, title.trim(), now, now, goalId],
      );
    },

    async setMilestone(id, done) {
      await milestoneRows.update(id, { done });
    },

    removeMilestone: (id) => milestoneRows.softDelete(id),

    async values(goalId) {
      const rows = await db.query(
        `SELECT id, date, value, note FROM goal_values
          WHERE goal_id = ? AND deleted_at IS NULL ORDER BY date DESC, created_at DESC`,
        [goalId],
      );
      return rows.map(goalValueFromRow);
    },

    async addValue(goalId, date, value, note) {
      await valueRows.create({ goal_id: goalId, date, value, note });
    },

    removeValue: (id) => valueRows.softDelete(id),

    progressMap,

    async logAllProgress(date, given) {
      const progress = given ?? (await progressMap());
      // SQLite takes the bare column from the row holding MAX(date), i.e. the latest entry.
      const latestRows = await db.query<Row>(
        "SELECT goal_id, progress, MAX(date) AS date FROM goal_progress_log GROUP BY goal_id",
      );
      const latest = new Map<string, number>();
      for (const row of latestRows) {
        if (typeof row.goal_id === "string" && typeof row.progress === "number") {
          latest.set(row.goal_id, row.progress);
        }
      }
      const rows = planProgressLog(progress, latest, date);
      if (rows.length === 0) return rows;
      await db.batch(
        rows.map((row) => ({
          sql: `INSERT INTO goal_progress_log (goal_id, date, progress) VALUES (?, ?, ?)
                ON CONFLICT (goal_id, date) DO UPDATE SET progress = excluded.progress`,
          params: [row.goal_id, row.date, row.progress],
        })),
      );
      return rows;
    },

    async progressHistory(goalId) {
      const rows = await db.query(
        "SELECT date, progress FROM goal_progress_log WHERE goal_id = ? ORDER BY date DESC LIMIT ?",
        [goalId, HISTORY_LENGTH],
      );
      return rows.map((row) => ({
        date: String(row.date),
        progress: typeof row.progress === "number" ? row.progress : 0,
      }));
    },

    async refreshLinkedValues(all, today, timeZone) {
      const computed = new Map<string, number | null>();
      for (const goal of all.filter(followsLinkedSource)) {
        const value = await readLinkedValue(
          db,
          goal.linked_metric,
          goalPeriod(goal, today, timeZone),
        );
        if (value !== undefined) computed.set(goal.id, value);
      }
      const changes = planLinkedRefresh(all, computed);
      for (const change of changes)
        await goals.update(change.id, { current_value: change.current_value });
      return changes.length > 0;
    },

    async linkedHabitTitles(goalId) {
      const rows = await db.query(
        `SELECT title FROM habits WHERE goal_id = ? AND archived = 0 AND deleted_at IS NULL
          ORDER BY sort ASC, created_at ASC`,
        [goalId],
      );
      return rows.map((row) => String(row.title));
    },
  };
}

export const goalsRepositoryKey = repositoryKey<GoalsRepository>("goals");

export const goalsRepositoryFactory: RepositoryFactory<GoalsRepository> = {
  key: goalsRepositoryKey,
  create: (db) => createGoalsRepository(db),
};
