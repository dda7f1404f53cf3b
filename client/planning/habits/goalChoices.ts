import type { DbAdapter } from "@data/adapter";
import { readText } from "@data/rows";

/**
 * The goals a habit may count towards, for the habit dialog's goal field. The goals domain reads
 * habits (habit-type goals count check-ins), so habits may not import goals' code without a
 * cycle; this one read of the `goals` table stays here instead, and reads nothing but titles.
 */
export interface GoalChoice {
  id: string;
  title: string;
  active: boolean;
}

export interface GoalChoiceReads {
  /** Live goals in the goals' own order (sort, then creation). */
  liveGoals(): Promise<GoalChoice[]>;
}

export function createGoalChoiceReads(db: DbAdapter): GoalChoiceReads {
  return {
    async liveGoals() {
      const rows = await db.query(
        `SELECT id, title, status FROM goals WHERE deleted_at IS NULL
          ORDER BY sort ASC, created_at ASC`,
      );
      return rows.map((row) => ({
        id: readText(row.id),
        title: readText(row.title),
        active: row.status === "active",
      }));
    },
  };
}

/** The choices a habit's goal field offers: the active goals, plus the habit's own goal. */
export function offeredGoals(goals: readonly GoalChoice[], current: string | null): GoalChoice[] {
  return goals.filter((goal) => goal.active || goal.id === current);
}
