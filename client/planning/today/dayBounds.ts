import { addDays } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";

/** Local midnight of `day` to local midnight after `lastDay` in `timeZone`, as instants. */
export function localDaysWindow(day: string, lastDay: string, timeZone: string) {
  return {
    from: instantOfWallTime(day, "00:00", timeZone),
    to: instantOfWallTime(addDays(lastDay, 1), "00:00", timeZone),
  };
}
