import { instantOfWallTime } from "@data/zonedTime";
import type { EventValues } from "@planning/calendar/model";
import type { GoalLevel } from "@planning/goals/model";
import type { CalendarOccurrence } from "./calendarSeam";
import {
  clipToDay,
  DAY_END_MIN,
  DAY_START_MIN,
  freeWindows,
  minutesOfTime,
  PLANNER_MIN_WINDOW,
  taskBlocks,
  timeOfMinutes,
} from "./dayMinutes";

/**
 * The assistant's day plan without the network: what is sent with role "day_planner", when
 * nothing is sent, and what an answer turns into. Times travel as "HH:MM" of the user's zone.
 */

export const PLANNER_GOAL_LIMIT = 30;
export const PLANNER_TASK_LIMIT = 40;
const LEVEL_ORDER: readonly GoalLevel[] = ["month", "quarter", "year", "decade"];

export interface PlannerTask {
  id: string;
  title: string;
  priority: number;
  goal_id: string | null;
  status: string;
  due_date: string | null;
  due_time: string | null;
  sort?: number;
}

export interface PlannerGoal {
  id: string;
  title: string;
  level: GoalLevel;
  status: string;
}

export interface DayPlannerRequest {
  role: "day_planner";
  date: string;
  now: string;
  events: { start: string; end: string; title: string }[];
  free: { start: string; end: string }[];
  goals: { id: string; title: string }[];
  tasks: { id: string; title: string; priority: number; goal_id: string | null }[];
}

export type PlannerCollection =
  { kind: "noFree" } | { kind: "empty" } | { kind: "request"; request: DayPlannerRequest };

export interface PlannerInput {
  today: string;
  timeZone: string;
  /** Minutes after local midnight. */
  now: number;
  occurrences: readonly CalendarOccurrence[];
  tasks: readonly PlannerTask[];
  goals: readonly PlannerGoal[];
}

/** Active goals, month first, at most 30, each level in the order given. */
export function plannerGoals<G extends PlannerGoal>(goals: readonly G[]): G[] {
  return LEVEL_ORDER.flatMap((level) =>
    goals.filter((goal) => goal.status === "active" && goal.level === level),
  ).slice(0, PLANNER_GOAL_LIMIT);
}

/** Open tasks without a time, undated or due by today; highest priority first, at most 40. */
export function plannerTasks<T extends PlannerTask>(tasks: readonly T[], today: string): T[] {
  return tasks
    .filter(
      (task) =>
        task.status === "open" &&
        task.due_time === null &&
        (task.due_date === null || task.due_date <= today),
    )
    .map((task, index) => ({ task, index }))
    .sort((a, b) => b.task.priority - a.task.priority || a.index - b.index)
    .map(({ task }) => task)
    .slice(0, PLANNER_TASK_LIMIT);
}

export function collectDayPlan(input: PlannerInput): PlannerCollection {
  const timed = input.occurrences
    .filter((o) => !o.allDay)
    .map((o) => ({ o, span: clipToDay(o, input.today, input.timeZone) }))
    .filter(
      (x): x is { o: CalendarOccurrence; span: { start: number; end: number } } => x.span !== null,
    );
  const busy = [...timed.map((x) => x.span), ...taskBlocks(input.tasks, input.today)];
  const free = freeWindows(busy, {
    now: input.now,
    step: 5,
    minLength: PLANNER_MIN_WINDOW,
    dayStart: DAY_START_MIN,
    dayEnd: DAY_END_MIN,
  });
  if (free.length === 0) return { kind: "noFree" };
  const tasks = plannerTasks(input.tasks, input.today);
  const goals = plannerGoals(input.goals);
  if (tasks.length === 0 && goals.length === 0) return { kind: "empty" };
  return {
    kind: "request",
    request: {
      role: "day_planner",
      date: input.today,
      now: timeOfMinutes(input.now),
      // Hidden calendars' events are busy time, but only the shown ones are named.
      events: timed
        .filter(({ o }) => !o.hidden)
        .map(({ o, span }) => ({
          start: timeOfMinutes(span.start),
          end: timeOfMinutes(span.end),
          title: o.title,
        })),
      free: free.map((w) => ({ start: timeOfMinutes(w.start), end: timeOfMinutes(w.end) })),
      goals: goals.map(({ id, title }) => ({ id, title })),
      tasks: tasks.map(({ id, title, priority, goal_id }) => ({ id, title, priority, goal_id })),
    },
  };
}

export interface PlanItem {
  title: string;
  start: string;
  end: string;
  reason: string | null;
  taskId: string | null;
  goalId: string | null;
}

export interface PlannerAnswer {
  note: string | null;
  items: PlanItem[];
  /** Titles of the skipped tasks that are known. */
  skipped: string[];
}

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/**
 * The answer's plan items whose end is after their start and that have a title (their own, else
 * their task's: an event cannot be untitled); an item's goal is its own, else its task's, kept
 * only when it is one of the active goals.
 */
export function readPlannerAnswer(
  result: unknown,
  tasks: readonly Pick<PlannerTask, "id" | "title" | "goal_id">[],
  activeGoalIds: ReadonlySet<string>,
): PlannerAnswer {
  const body =
    typeof result === "object" && result !== null ? (result as Record<string, unknown>) : {};
  const plan = Array.isArray(body.plan) ? body.plan : [];
  const items: PlanItem[] = [];
  for (const raw of plan) {
    if (typeof raw !== "object" || raw === null) continue;
    const item = raw as Record<string, unknown>;
    const start = typeof item.start === "string" ? minutesOfTime(item.start) : null;
    const end = typeof item.end === "string" ? minutesOfTime(item.end) : null;
    if (start === null || end === null || end <= start) continue;
    const taskId = text(item.task_id);
    const task = taskId ? tasks.find((t) => t.id === taskId) : undefined;
    const title = text(item.title) ?? task?.title;
    if (title === undefined) continue;
    const goal = text(item.goal_id) ?? task?.goal_id ?? null;
    items.push({
      title,
      start: timeOfMinutes(start),
      end: timeOfMinutes(end),
      reason: text(item.reason),
      taskId,
      goalId: goal !== null && activeGoalIds.has(goal) ? goal : null,
    });
  }
  const skipped = Array.isArray(body.skipped)
    ? body.skipped.flatMap((id) => {
        const task = tasks.find((t) => t.id === id);
        return task ? [task.title] : [];
      })
    : [];
  return { note: text(body.note), items, skipped };
}

export interface PlannedEvent {
  title: string;
  /** Local day and times in the user's time zone. */
  date: string;
  start: string;
  end: string;
  note: string | null;
  rule: null;
  reminders: number[];
  goalId: string | null;
  goalWeight: 0 | 2;
}

/** Whether an item's (possibly edited) times still make a block: both read, the end later. */
export function planTimesValid(item: Pick<PlanItem, "start" | "end">): boolean {
  const start = minutesOfTime(item.start);
  const end = minutesOfTime(item.end);
  return start !== null && end !== null && end > start;
}

/** One timed event per ticked item, today at its (possibly edited) times. */
export function plannedEvents(items: readonly PlanItem[], today: string): PlannedEvent[] {
  return items.filter(planTimesValid).map((item) => ({
    title: item.title,
    date: today,
    start: item.start,
    end: item.end,
    note: item.reason,
    rule: null,
    reminders: [10],
    goalId: item.goalId,
    goalWeight: item.goalId ? 2 : 0,
  }));
}

/** A plan item in the dialog: every item starts ticked and its times can be edited. */
export interface PlanChoice extends PlanItem {
  chosen: boolean;
}

export const planChoices = (items: readonly PlanItem[]): PlanChoice[] =>
  items.map((item) => ({ ...item, chosen: true }));

/**
 * What "Add to calendar" writes: the ticked items whose times still make a block, as timed
 * events of `calendarId` on today's wall clock of the user's zone.
 */
export function planEventValues(
  choices: readonly PlanChoice[],
  today: string,
  timeZone: string,
  calendarId: string,
): EventValues[] {
  return plannedEvents(
    choices.filter((choice) => choice.chosen),
    today,
  ).map((event) => ({
    calendar_id: calendarId,
    title: event.title,
    note: event.note,
    location: null,
    start_utc: instantOfWallTime(event.date, event.start, timeZone),
    end_utc: instantOfWallTime(event.date, event.end, timeZone),
    tz: timeZone,
    start_date: null,
    end_date: null,
    rrule: event.rule,
    reminders: event.reminders,
    goal_id: event.goalId,
    goal_weight: event.goalWeight,
  }));
}
