import { addDays } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";

/** Local midnight of `day` to local midnight after `lastDay` in `timeZone`, as instants. */
export function localDaysWindow(day: string, lastDay: string, timeZone: string) {
  return {
    from: instantOfWallTime(day, "00:00", timeZone),
    to: instantOfWallTime(addDays(lastDay, 1), "00:00", timeZone),
  };
}

/** Whole minutes as "1 h 30 min", "2 h" or "45 min" with the given unit words. */
export function durationText(minutes: number, units: { h: string; min: string }): string {
  const whole = Math.max(0, Math.round(minutes));
  const hours = Math.floor(whole / 60);
  const rest = whole % 60;
  if (hours === 0) return `${rest} ${units.min}`;
  if (rest === 0) return `${hours} ${units.h}`;
  return `${hours} ${units.h} ${rest} ${units.min}`;
}
