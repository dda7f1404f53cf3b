import { localDayOf } from "@data/localDay";
import { useSetting } from "@data/settings/useSettings";
import { effectiveTimeZone } from "@data/settings/timeZone";

/** Today's date in the user's time zone. */
export function useToday(): string {
  const tz = useSetting("user.tz");
  return localDayOf(new Date(), effectiveTimeZone(tz.value));
}
