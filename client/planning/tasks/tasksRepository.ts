import type { DbAdapter } from "@data/adapter";
import {
  createTableRepository,
  type RepositoryClock,
  type TableRepository,
  systemClock,
} from "@data/tableRepository";
import { toTimestamp } from "@data/time";
import {
  DONE_VISIBLE_DAYS,
  TASK_COLUMNS,
  type Task,
  type TaskArea,
  type TaskFields,
  type TaskPriority,
} from "./model";
import { parseQuickEntry, type EntryLanguage } from "./quickEntry";
import { taskFromRow } from "./taskRows";

export type NewTask = Partial<Omit<TaskFields, "status" | "done_at" | "sort" | "origin_ref">> &
  Pick<TaskFields, "title">;
export type TaskPatch = Partial<TaskFields>;

/** What the entry card's fields add to a quick entry; a field left out takes the text's value. */
export interface QuickAddFields {
  due_date?: string;
  /** Used only together with a due date (the field's or the text's). */
  due_time?: string;
  priority?: TaskPriority;
  goal_id?: string | null;
  area?: TaskArea | null;
}

export interface TasksRepository {
  /** Open tasks and those completed in the last 14 days, in creation order. */
  list(now?: Date): Promise<Task[]>;
  create(values: NewTask, originRef?: string | null, id?: string): Promise<Task>;
  quickAdd(
    text: string,
    today: string,
    fields?: QuickAddFields,
    options?: { language?: EntryLanguage; id?: string },
  ): Promise<Task>;
  update(id: string, patch: TaskPatch): Promise<Task>;
  setDone(id: string, done: boolean): Promise<Task>;
  remove(id: string): Promise<void>;
  /** Takes a removal back (the Undo of its toast). */
  restore(id: string): Promise<void>;
  /** A chat-bot message becomes a task once, even if that task was deleted since. */
  addFromBot(ref: string, text: string, date: string): Promise<Task | null>;
}

/** The values a quick entry creates: the fields win over the text, a time needs a date. */
export function quickEntryValues(
  text: string,
  today: string,
  fields: QuickAddFields = {},
  language: EntryLanguage = "ru",
): NewTask {
  const parsed = parseQuickEntry(text, today, language);
  const dueDate = fields.due_date ?? parsed.due_date;
  return {
    title: parsed.title === "" ? text.trim() : parsed.title,
    note: null,
    due_date: dueDate,
    due_time: dueDate === null ? null : (fields.due_time ?? parsed.due_time),
    priority: fields.priority ?? parsed.priority,
    goal_id: fields.goal_id ?? null,
    area: fields.area ?? null,
  };
}

/** The `tasks` table: the generic repository plus completion, quick entry and bot entries. */
export function createTasksRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): TasksRepository {
  const table: TableRepository<Task> = createTableRepository(
    db,
    { table: "tasks", columns: TASK_COLUMNS, fromRow: taskFromRow },
    clock,
  );

  async function create(values: NewTask, originRef: string | null = null, id?: string) {
    return table.create(
      {
        ...values,
        title: values.title.trim(),
        status: "open",
        done_at: null,
        sort: 0,
        origin_ref: originRef,
      },
      id,
    );
  }

  return {
    async list(now = new Date()) {
      const since = toTimestamp(new Date(now.getTime() - DONE_VISIBLE_DAYS * 86_400_000));
      const rows = await db.query(
        `SELECT * FROM tasks
         WHERE deleted_at IS NULL AND (status = 'open' OR done_at >= ?)
         ORDER BY created_at ASC`,
        [since],
      );
      return rows.map(taskFromRow);
    },
    create,
    quickAdd(text, today, fields = {}, options = {}) {
      return create(quickEntryValues(text, today, fields, options.language), null, options.id);
    },
    update: (id, patch) => table.update(id, patch),
    setDone: (id, done) =>
      table.update(
        id,
        done ? { status: "done", done_at: clock.now() } : { status: "open", done_at: null },
      ),
    remove: (id) => table.softDelete(id),
    async restore(id) {
      const timestamp = clock.now();
      await db.execute(
        "UPDATE tasks SET deleted_at = NULL, updated_at = ? WHERE id = ? AND deleted_at IS NOT NULL",
        [timestamp, id],
      );
    },
    async addFromBot(ref, text, date) {
      const used = await db.query("SELECT 1 AS used FROM tasks WHERE origin_ref = ? LIMIT 1", [
        ref,
      ]);
      if (used.length > 0) return null;
      // A bot message carries no goal and no area.
      return create(quickEntryValues(text, date), ref);
    },
  };
}
