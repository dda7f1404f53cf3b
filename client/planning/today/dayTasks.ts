import type { DbAdapter } from "@data/adapter";
import { addDays } from "@data/days";
import { localDayOf } from "@data/localDay";
import type { SettingsRepository } from "@data/settings/settingsRepository";
import { effectiveTimeZone } from "@data/settings/timeZone";
import type { TaskList } from "@planning/tasks/taskList";
import { taskFromRow } from "@planning/tasks/taskRows";
import { TODAY_WIDGET_ROWS } from "./focus";

/**
 * The tasks the Today page shows, read without the rest of the list: the first rows of the
 * overdue and today groups in group order, the day's focus tasks among them wherever they fall,
 * and the first rows of the undated ones. Group order is the tasks page's (due day, due time,
 * higher priority, `sort`, id), so a prefix read here is the prefix the page would show.
 * `until` may lie a day past the person's today (the zone is read in the same round trip); the
 * caller drops what is not due yet, which only ever comes after the rows it keeps.
 */
export const DAY_TASKS_SQL = `
  SELECT * FROM (
    SELECT * FROM tasks
     WHERE status = 'open' AND due_date <= ? AND deleted_at IS NULL
     ORDER BY due_date, COALESCE(due_time, '99:99'), priority DESC, sort, id
     LIMIT ?)
  UNION
  SELECT * FROM tasks
   WHERE status = 'open' AND due_date <= ? AND deleted_at IS NULL
     AND id IN (SELECT j.value FROM settings s,
                  json_each(CASE WHEN json_valid(s.value) THEN s.value ELSE '{}' END, '$.ids') j
                 WHERE s.key = 'today.focus')
  UNION ALL
  SELECT * FROM (
    SELECT * FROM tasks
     WHERE status = 'open' AND due_date IS NULL AND deleted_at IS NULL
     ORDER BY priority DESC, sort, id
     LIMIT ?)`;

export interface DayTaskReads {
  /** Today's task rows as a task list (grouping and focus work on it unchanged). */
  dayTasks(now?: Date): Promise<TaskList>;
}

export function createDayTaskReads(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  rows: number = TODAY_WIDGET_ROWS,
): DayTaskReads {
  return {
    async dayTasks(now = new Date()) {
      const until = addDays(now.toISOString().slice(0, 10), 1);
      const [zone, found] = await Promise.all([
        settings.get("user.tz"),
        db.query(DAY_TASKS_SQL, [until, rows, until, rows]),
      ]);
      const today = localDayOf(now, effectiveTimeZone(zone));
      const tasks = found
        .map(taskFromRow)
        .filter((task) => task.due_date === null || task.due_date <= today);
      return { tasks, today };
    },
  };
}
