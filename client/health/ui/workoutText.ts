import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { formatDuration } from "../activityEnergy";
import type { Activity } from "../model";

/** " · distance · duration" of a workout row: swimming in metres, else kilometres. */
export function workoutDetails(activity: Activity): string {
  const parts: string[] = [];
  if (activity.distance_m !== null && activity.distance_m > 0) {
    parts.push(
      activity.type === "swim"
        ? t("health.activity.distanceMValue", {
            value: formatNumber(activity.distance_m, { maximumFractionDigits: 0 }),
          })
        : t("health.activity.distanceKmValue", {
            value: formatNumber(activity.distance_m / 1000, { maximumFractionDigits: 2 }),
          }),
    );
  }
  if (activity.duration_sec !== null && activity.duration_sec > 0) {
    parts.push(formatDuration(activity.duration_sec));
  }
  return parts.map((part) => ` · ${part}`).join("");
}
