import { formatDate } from "@shell/format/format";
import { localeTag, t } from "@shell/i18n/translate";
import type { TaskArea, TaskGroup, TaskPriority } from "../model";
import type { AreaFilter } from "../taskForm";
import type { DueLabel } from "../taskView";

export const priorityLabel = (priority: TaskPriority) => t(`tasks.priority.p${priority}`);
export const groupLabel = (group: TaskGroup) => t(`tasks.groups.${group}`);
export const areaLabel = (area: TaskArea) => t(`goals.area.${area}`);
export const areaFilterLabel = (filter: AreaFilter) =>
  filter === "all"
    ? t("tasks.allAreas")
    : filter === "none"
      ? t("tasks.noArea")
      : areaLabel(filter);

const dayMonthFormats = new Map<string, Intl.DateTimeFormat>();

/** Day and abbreviated month ("5 Dec", "5 дек."); the shared formats carry a year or a long month. */
function formatDayMonth(day: string): string {
  const tag = localeTag();
  let format = dayMonthFormats.get(tag);
  if (!format) {
    format = new Intl.DateTimeFormat(tag, { day: "numeric", month: "short", timeZone: "UTC" });
    dayMonthFormats.set(tag, format);
  }
  const time = Date.parse(`${day}T00:00:00Z`);
  return Number.isNaN(time) ? day : format.format(time);
}

/** "5 Dec", "5 Dec 2027 10:00", or the time alone for today. */
export function dueText(label: DueLabel): string {
  if (label.date === null) return label.time ?? "";
  const date = label.withYear ? formatDate(label.date, "short") : formatDayMonth(label.date);
  return label.time === null ? date : `${date} ${label.time}`;
}
