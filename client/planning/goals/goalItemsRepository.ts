import type { DbAdapter } from "@data/adapter";
import { createTableRepository, type RepositoryClock } from "@data/tableRepository";
import { goalValueFromRow, milestoneFromRow } from "./goalRows";
import type { GoalValue, Milestone } from "./model";

/** The checklist steps of milestone goals and the dated values of target and average goals. */
export interface GoalItemsRepository {
  /** The goal's live milestones by position, then creation. */
  milestones(goalId: string): Promise<Milestone[]>;
  /** Appends a milestone after the largest position the goal ever used, deleted ones included. */
  addMilestone(goalId: string, title: string): Promise<void>;
  setMilestone(id: string, done: boolean): Promise<void>;
  removeMilestone(id: string): Promise<void>;
  /** The goal's live values, newest date first, then newest entry first. */
  values(goalId: string): Promise<GoalValue[]>;
  addValue(goalId: string, date: string, value: number, note: string | null): Promise<void>;
  removeValue(id: string): Promise<void>;
}

export function createGoalItemsRepository(
  db: DbAdapter,
  clock: RepositoryClock,
): GoalItemsRepository {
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

  /** The goal's live rows of one item table; the SQL pieces are constants of this file. */
  const liveItemsOf = (goalId: string, columnsFromTable: string, order: string) =>
    db.query(
      `SELECT ${columnsFromTable} WHERE goal_id = ? AND deleted_at IS NULL ORDER BY ${order}`,
      [goalId],
    );

  return {
    milestones: (goalId) =>
      liveItemsOf(
        goalId,
        "id, title, done, sort FROM goal_milestones",
        "sort ASC, created_at ASC",
      ).then((rows) => rows.map(milestoneFromRow)),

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

    values: (goalId) =>
      liveItemsOf(
        goalId,
        "id, date, value, note FROM goal_values",
        "date DESC, created_at DESC",
      ).then((rows) => rows.map(goalValueFromRow)),

    async addValue(goalId, date, value, note) {
      await valueRows.create({ goal_id: goalId, date, value, note });
    },

    removeValue: (id) => valueRows.softDelete(id),
  };
}
