import { addDays } from "@data/days";
import { LOADED_DAYS, type Habit } from "./model";
import type { HabitsRepository } from "./habitsRepository";
import { readSchedule } from "./schedule";
import { habitStats, type HabitStats } from "./stats";
import type { Schedule } from "./model";

/** One habit as every habit screen shows it: its schedule read, its ticks and its statistics. */
export interface HabitItem {
  habit: Habit;
  schedule: Schedule;
  /** Ticked days of the last 371 days up to today. */
  ticked: ReadonlySet<string>;
  stats: HabitStats;
}

export interface HabitList {
  today: string;
  items: HabitItem[];
}

export function habitItem(habit: Habit, ticked: ReadonlySet<string>, today: string): HabitItem {
  const schedule = readSchedule(habit.schedule_type, habit.schedule_json);
  return {
    habit,
    schedule,
    ticked,
    stats: habitStats({
      schedule,
      ticked,
      today,
      createdAt: habit.created_at,
      streaksEnabled: habit.streaks_enabled,
    }),
  };
}

/** The habits in `sort` order with the ticks of the last 371 days up to `today`. */
export async function loadHabitList(
  habits: Pick<HabitsRepository, "list" | "doneSince">,
  includeArchived: boolean,
  today: string,
): Promise<HabitList> {
  const [listed, done] = await Promise.all([
    habits.list(includeArchived),
    habits.doneSince(addDays(today, 1 - LOADED_DAYS), today),
  ]);
  const none: ReadonlySet<string> = new Set();
  return {
    today,
    items: listed.map((habit) => habitItem(habit, done.get(habit.id) ?? none, today)),
  };
}

/** The list with one day ticked or unticked, statistics recomputed: shown before the write lands. */
export function listWithCheck(
  list: HabitList,
  habitId: string,
  date: string,
  done: boolean,
): HabitList {
  return {
    ...list,
    items: list.items.map((item) => {
      if (item.habit.id !== habitId) return item;
      const ticked = new Set(item.ticked);
      if (done) ticked.add(date);
      else ticked.delete(date);
      return habitItem(item.habit, ticked, list.today);
    }),
  };
}

/** The habits the Today page lists: not archived and due today. */
export const dueToday = (list: HabitList): HabitItem[] =>
  list.items.filter((item) => !item.habit.archived && item.stats.scheduledToday);
