import { localWall, timeOfMinute } from "../layout";
import type { Occurrence } from "../model";

/** A stable id of one occurrence on screen (drag items, keys). */
export const occurrenceId = (o: Pick<Occurrence, "event" | "key">) => `${o.event.id}|${o.key}`;

/** "09:00–10:30" in the user's zone. */
export function timeRange(o: Occurrence, timeZone: string): string {
  const at = (instant: string) => timeOfMinute(localWall(instant, timeZone).minutes);
  return `${at(o.start)}–${at(o.end)}`;
}
