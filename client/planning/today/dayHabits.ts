import type { DbAdapter } from "@data/adapter";
import { addDays } from "@data/days";
import { localDayOf } from "@data/localDay";
import type { SettingsRepository } from "@data/settings/settingsRepository";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { habitItem, type HabitList } from "@planning/habits/habitList";
import { habitFromRow } from "@planning/habits/habitRows";
import { LOADED_DAYS } from "@planning/habits/model";

/**
 * The habits that are not archived, each with its ticked days of the last year as one text of
 * day counts back from a reference day ("0,1,3,…") rather than a row per tick, walked through
 * the ticks' key (habit_id, date) with the habits as the outer loop. The first parameter is the
 * reference day, the other two the span.
 */
export const DAY_HABITS_SQL = "SELECT * FROM habits WHERE deleted_at IS NULL AND archived = 0";
export const DAY_HABIT_TICKS_SQL = `SELECT h.id AS habit_id,
         group_concat(CAST(julianday(?) - julianday(c.date) AS INTEGER)) AS back
    FROM habits h
    CROSS JOIN habit_checks c ON c.habit_id = h.id AND c.date >= ? AND c.date <= ?
   WHERE h.deleted_at IS NULL AND h.archived = 0 AND c.done = 1
   GROUP BY h.id`;

export interface DayHabitReads {
  /** The habit list as the habits page computes it, for the habits not archived. */
  dayHabits(now?: Date): Promise<HabitList>;
}

export function createDayHabitReads(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
): DayHabitReads {
  return {
    async dayHabits(now = new Date()) {
      // The zone comes in the same round trip: ask for a day more on each side, trim below.
      const utcToday = now.toISOString().slice(0, 10);
      const reference = addDays(utcToday, 1);
      const [zone, habits, ticks] = await Promise.all([
        settings.get("user.tz"),
        db.query(`${DAY_HABITS_SQL} ORDER BY sort ASC`),
        db.query(DAY_HABIT_TICKS_SQL, [reference, addDays(utcToday, -LOADED_DAYS), reference]),
      ]);
      const today = localDayOf(now, effectiveTimeZone(zone));
      const first = addDays(today, 1 - LOADED_DAYS);
      const ticked = new Map<string, ReadonlySet<string>>();
      for (const row of ticks) {
        if (typeof row.habit_id !== "string" || typeof row.back !== "string") continue;
        const days = row.back
          .split(",")
          .map((back) => addDays(reference, -Number(back)))
          .filter((day) => day >= first && day <= today);
        ticked.set(row.habit_id, new Set(days));
      }
      const none: ReadonlySet<string> = new Set();
      return {
        today,
        items: habits
          .map(habitFromRow)
          .map((habit) => habitItem(habit, ticked.get(habit.id) ?? none, today)),
      };
    },
  };
}
