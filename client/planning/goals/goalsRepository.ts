import type { DbAdapter, Statement } from "@data/adapter";
import {
  createTableRepository,
  type ListOptions,
  type RepositoryClock,
  type TableRepository,
  systemClock,
} from "@data/tableRepository";
import { compareGoalOrder } from "./goalFilters";
import { goalFromRow } from "./goalRows";
import { checkMove, planDelete, type MoveFailure } from "./hierarchy";
import type { LinkedRefresh } from "./linkedSources";
import { GOAL_DEFAULTS, type Goal, type GoalFields, type GoalStatus } from "./model";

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

/** What a deletion changed, so that it can be taken back. */
export interface DeletedGoal {
  id: string;
  deletedAt: string;
  /** The direct children the deletion freed. */
  orphanIds: string[];
}

export type NewGoal = Partial<GoalFields> & Pick<GoalFields, "title" | "level" | "area">;
export type GoalPatch = Partial<GoalFields>;

export interface GoalsRepository extends TableRepository<Goal> {
  /** Creates a goal; columns the caller leaves out get the goal defaults. */
  create(values: NewGoal, id?: string): Promise<Goal>;
  update(id: string, patch: GoalPatch): Promise<Goal>;
  /** A status change without a reason clears the stored one. */
  setStatus(id: string, status: GoalStatus, reason?: string | null): Promise<Goal>;
  move(id: string, parentId: string | null): Promise<Goal>;
  /** Frees the direct children, then soft-deletes the goal, in one transaction. */
  deleteGoal(id: string): Promise<DeletedGoal>;
  /**
   * Takes a deletion back in one transaction: the goal lives again and the children it freed
   * return under it, except a child that has since been given another parent or was deleted.
   */
  restoreGoal(deleted: DeletedGoal): Promise<void>;
  /** Stores freshly computed values of linked goals, in one transaction. */
  setCurrentValues(changes: readonly LinkedRefresh[]): Promise<void>;
  /**
   * Active month goals due from `from` to `to` (days), or without a due date and created in
   * that span (UTC timestamps); the caller narrows them to a month in the person's zone.
   */
  activeMonthGoalsAround(from: string, to: string): Promise<Goal[]>;
  /** The live goals directly under any of `parentIds`. */
  childrenOf(parentIds: readonly string[]): Promise<Goal[]>;
}

/** The `goals` table: the generic repository plus the hierarchy rules of moving and deleting. */
export function createGoalsRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): GoalsRepository {
  const goals = createTableRepository<Goal>(
    db,
    { table: "goals", columns: GOAL_COLUMNS, orderBy: "sort ASC", fromRow: goalFromRow },
    clock,
  );

  async function list(options?: ListOptions): Promise<Goal[]> {
    const rows = await goals.list(options);
    return rows.sort(compareGoalOrder);
  }

  return {
    ...goals,
    list,

    async activeMonthGoalsAround(from, to) {
      const rows = await db.query(
        `SELECT * FROM goals
          WHERE level = 'month' AND status = 'active' AND deleted_at IS NULL
            AND (due_date BETWEEN ? AND ?
                 OR (due_date IS NULL AND created_at >= ? AND created_at < ?))`,
        [from, to, from, `${to}T99`],
      );
      return rows.map(goalFromRow).sort(compareGoalOrder);
    },

    async childrenOf(parentIds) {
      if (parentIds.length === 0) return [];
      const rows = await db.query(
        `SELECT * FROM goals WHERE deleted_at IS NULL
            AND parent_id IN (${parentIds.map(() => "?").join(", ")})`,
        [...parentIds],
      );
      return rows.map(goalFromRow).sort(compareGoalOrder);
    },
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
      return { id: plan.deleteId, deletedAt: now, orphanIds: plan.orphanIds };
    },

    async restoreGoal(deleted) {
      const now = clock.now();
      await db.batch([
        {
          sql: "UPDATE goals SET deleted_at = NULL, updated_at = ? WHERE id = ? AND deleted_at = ?",
          params: [now, deleted.id, deleted.deletedAt],
        },
        ...deleted.orphanIds.map((childId) => ({
          sql: "UPDATE goals SET parent_id = ?, updated_at = ? WHERE id = ? AND parent_id IS NULL AND deleted_at IS NULL",
          params: [deleted.id, now, childId],
        })),
      ]);
    },

    async setCurrentValues(changes) {
      if (changes.length === 0) return;
      const now = clock.now();
      await db.batch(
        changes.map((change) => ({
          sql: "UPDATE goals SET current_value = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
          params: [change.current_value, now, change.id],
        })),
      );
    },
  };
}
