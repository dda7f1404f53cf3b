import { t, tDynamic } from "@shell/i18n/translate";
import type { Schedule } from "../model";
import type { HabitItem } from "../habitList";
import { ratePercent } from "../stats";

export const weekdayLabel = (day: number): string => tDynamic(`habits.wd.d${day}`);

export function scheduleLabel(schedule: Schedule): string {
  if (schedule.type === "daily") return t("habits.daily");
  if (schedule.type === "times_per_week") return t("habits.timesLabel", { n: schedule.times });
  return schedule.days.map(weekdayLabel).join(", ");
}

/** The information line under a habit: schedule, 30-day rate, week count, reminder. */
export function infoLine({ habit, schedule, stats }: HabitItem): string {
  const parts = [scheduleLabel(schedule), t("habits.rate30", { pct: ratePercent(stats.rate30) })];
  if (schedule.type === "times_per_week") {
    parts.push(t("habits.weekDone", { done: stats.weekDone, n: schedule.times }));
  }
  if (habit.remind_at) parts.push(`⏰ ${habit.remind_at}`);
  return parts.join(" · ");
}
