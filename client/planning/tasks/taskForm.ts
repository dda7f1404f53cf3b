import type { Goal, GoalLevel } from "@planning/goals/model";
import { RETIRED_AREA } from "@planning/goals/model";
import { TASK_AREAS, type Task, type TaskArea, type TaskPriority } from "./model";
import type { QuickAddFields, TaskPatch } from "./tasksRepository";

/** The priority choice of the entry card: "text" leaves the priority to the typed text. */
export type PriorityChoice = "text" | `${TaskPriority}`;

export interface EntryCardFields {
  dueDate: string;
  dueTime: string;
  priority: PriorityChoice;
  goalId: string | null;
  area: TaskArea | null;
}

export const EMPTY_ENTRY_FIELDS: EntryCardFields = {
  dueDate: "",
  dueTime: "",
  priority: "text",
  goalId: null,
  area: null,
};

/** What the entry card's fields give the quick add: a time only with a date, goal and area always. */
export function quickAddFields(fields: EntryCardFields): QuickAddFields {
  const result: QuickAddFields = { goal_id: fields.goalId, area: fields.area };
  if (fields.dueDate !== "") {
    result.due_date = fields.dueDate;
    if (fields.dueTime !== "") result.due_time = fields.dueTime;
  }
  if (fields.priority !== "text") result.priority = Number(fields.priority) as TaskPriority;
  return result;
}

/** After an entry the text, date, time and priority start again; goal and area stay. */
export function fieldsAfterEntry(fields: EntryCardFields): EntryCardFields {
  return { ...EMPTY_ENTRY_FIELDS, goalId: fields.goalId, area: fields.area };
}

const LEVEL_ORDER: readonly GoalLevel[] = ["month", "quarter", "year", "decade"];

/** The goals a task can link to: the active ones and the task's own, nearest horizon first. */
export function goalChoices(goals: readonly Goal[], currentGoalId: string | null = null): Goal[] {
  return goals
    .filter((goal) => goal.status === "active" || goal.id === currentGoalId)
    .sort(
      (a, b) =>
        LEVEL_ORDER.indexOf(a.level) - LEVEL_ORDER.indexOf(b.level) ||
        a.title.localeCompare(b.title),
    );
}

/** The areas offered: the retired one only when the task already has it. */
export function areaChoices(current: TaskArea | null = null): TaskArea[] {
  return TASK_AREAS.filter((area) => area !== RETIRED_AREA || area === current);
}

/** The area filter: every area, one area, or the tasks without one. */
export type AreaFilter = "all" | "none" | TaskArea;

export function areaFilterChips(tasks: readonly Pick<Task, "area">[]): AreaFilter[] {
  const present = new Set(tasks.map((task) => task.area));
  const chips: AreaFilter[] = ["all", ...TASK_AREAS.filter((area) => present.has(area))];
  if (present.has(null)) chips.push("none");
  return chips;
}

export function filterByArea<T extends Pick<Task, "area">>(
  tasks: readonly T[],
  filter: AreaFilter,
): readonly T[] {
  if (filter === "all") return tasks;
  const area = filter === "none" ? null : filter;
  return tasks.filter((task) => task.area === area);
}

export interface EditForm {
  title: string;
  dueDate: string;
  dueTime: string;
  priority: TaskPriority;
  goalId: string | null;
  area: TaskArea | null;
  note: string;
}

export function editFormOf(task: Task): EditForm {
  return {
    title: task.title,
    dueDate: task.due_date ?? "",
    dueTime: task.due_time ?? "",
    priority: task.priority,
    goalId: task.goal_id,
    area: task.area,
    note: task.note ?? "",
  };
}

/** The edit dialog's save: null while the title is blank. */
export function editPatch(form: EditForm): TaskPatch | null {
  const title = form.title.trim();
  if (title === "") return null;
  const note = form.note.trim();
  const dueDate = form.dueDate === "" ? null : form.dueDate;
  return {
    title,
    note: note === "" ? null : note,
    due_date: dueDate,
    due_time: dueDate !== null && form.dueTime !== "" ? form.dueTime : null,
    priority: form.priority,
    goal_id: form.goalId,
    area: form.area,
  };
}
