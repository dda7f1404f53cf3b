import { formatMonth, formatNumber } from "@shell/format/format";
import { t, tDynamic } from "@shell/i18n/translate";
import { durationText } from "@planning/calendar/calendarReads";
import type { ActivityGroup } from "./statisticsRepository";

/** Texts of the statistics tab, in the interface language with the product's number format. */

/** "March 2025" with its first letter capitalised ("Март 2025 г."). */
export function monthHeading(month: string): string {
  const text = formatMonth(month);
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** "1 h 30 min", "45 min", "2 h"; 0 reads "0 min". */
export const durationOfMinutes = durationText;

/** The rounded share of direct time in goal time, or "—" when there was no goal time. */
export function directShare(direct: number, goal: number): string {
  return goal > 0 ? `${Math.round((100 * direct) / goal)}%` : "—";
}

export const kilometres = (metres: number) =>
  `${formatNumber(metres / 1000, { minimumFractionDigits: 1, maximumFractionDigits: 1 })} ${t("units.km")}`;

export const oneDecimalText = (value: number) =>
  formatNumber(value, { minimumFractionDigits: 1, maximumFractionDigits: 1 });

/** "+0,4", "-1,2", "0,0". */
export const signedOneDecimal = (value: number) =>
  `${value > 0 ? "+" : ""}${oneDecimalText(value)}`;

/** The custom type's own name, else the built-in type's catalogue name. */
export function activityLabel(group: ActivityGroup): string {
  if (group.customName) return group.customName;
  return tDynamic(`health.activity.types.${group.type}`);
}

/** "3 workouts · 12,5 km · 2 h 5 min": distance and duration only when not 0. */
export function activityValue(group: ActivityGroup): string {
  const parts = [t("stats.workouts", { n: group.count })];
  if (group.distanceM > 0) parts.push(kilometres(group.distanceM));
  if (group.durationSec > 0) parts.push(durationOfMinutes(group.durationSec / 60));
  return parts.join(" · ");
}
