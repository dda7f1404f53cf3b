import type { DbAdapter } from "@data/adapter";
import { isCalendarDate } from "@data/days";
import { createTableRepository, type RepositoryClock, systemClock } from "@data/tableRepository";
import { habitFromRow } from "./habitRows";
import { HABIT_COLUMNS, type Habit, type HabitValues } from "./model";

/**
 * The `habits` table and its daily ticks in `habit_checks`.
 *
 * Invariants:
 * - A new habit goes last: `sort` is one more than the largest among all live habits, archived
 *   ones included, and at least 1.
 * - Removing a habit is a soft deletion; its tick rows stay, and no read here returns ticks of a
 *   deleted habit.
 * - A tick is one row per habit and day; unticking keeps the row with `done` = 0.
 */
export interface HabitsRepository {
  /** Live habits in `sort` order; archived ones only when asked. */
  list(includeArchived?: boolean): Promise<Habit[]>;
  get(id: string): Promise<Habit | null>;
  create(values: HabitValues, id?: string): Promise<Habit>;
  update(id: string, patch: Partial<HabitValues>): Promise<Habit>;
  remove(id: string): Promise<void>;
  setCheck(habitId: string, date: string, done: boolean): Promise<void>;
  /** Habit id → the days ticked (done = 1) from `from` on, up to `until` when given. */
  doneSince(from: string, until?: string): Promise<Map<string, Set<string>>>;
}

export const habitTitleRequired = "Название привычки не может быть пустым";
export const badCheckDate = "Дата отметки — день в виде ГГГГ-ММ-ДД";

/**
 * CROSS JOIN keeps the habits as the outer loop (SQLite never reorders it), so each habit reads
 * its ticks through the table's key (habit_id, date) and a decade of ticks costs only the days
 * asked for; left to itself the planner scans every tick row.
 */
export const DONE_SINCE_SQL = `SELECT c.habit_id, c.date FROM habits h
  CROSS JOIN habit_checks c ON c.habit_id = h.id AND c.date >= ? AND c.date <= ?
  WHERE h.deleted_at IS NULL AND c.done = 1`;

export function createHabitsRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): HabitsRepository {
  const table = createTableRepository(
    db,
    { table: "habits", columns: HABIT_COLUMNS, orderBy: "sort ASC", fromRow: habitFromRow },
    clock,
  );

  return {
    async list(includeArchived = false) {
      return table.list(includeArchived ? {} : { where: { archived: 0 } });
    },
    get: (id) => table.get(id),
    async create(values, id) {
      if (values.title.trim() === "") throw new Error(habitTitleRequired);
      const rows = await db.query<{ next: unknown }>(
        "SELECT COALESCE(MAX(sort), 0) + 1 AS next FROM habits WHERE deleted_at IS NULL",
      );
      const next = typeof rows[0]?.next === "number" ? rows[0].next : 1;
      return table.create({ ...values, sort: Math.max(1, next) }, id);
    },
    async update(id, patch) {
      if (patch.title !== undefined && patch.title.trim() === "") {
        throw new Error(habitTitleRequired);
      }
      return table.update(id, patch);
    },
    remove: (id) => table.softDelete(id),
    async setCheck(habitId, date, done) {
      if (!isCalendarDate(date)) throw new Error(badCheckDate);
      await db.execute(
        `INSERT INTO habit_checks (habit_id, date, done, updated_at) VALUES (?, ?, ?, ?)
         ON CONFLICT (habit_id, date) DO UPDATE SET done = excluded.done,
           updated_at = excluded.updated_at`,
        [habitId, date, done ? 1 : 0, clock.now()],
      );
    },
    async doneSince(from, until) {
      const rows = await db.query<{ habit_id: unknown; date: unknown }>(DONE_SINCE_SQL, [
        from,
        until ?? "9999-12-31",
      ]);
      const done = new Map<string, Set<string>>();
      for (const row of rows) {
        if (typeof row.habit_id !== "string" || typeof row.date !== "string") continue;
        let days = done.get(row.habit_id);
        if (!days) done.set(row.habit_id, (days = new Set()));
        days.add(row.date);
      }
      return done;
    },
  };
}
