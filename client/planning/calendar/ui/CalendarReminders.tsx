import { useEffect } from "react";
import { bridge } from "@data/bridge/invoke";
import { t } from "@shell/i18n/translate";
import { startReminders } from "../reminders";
import { useCalendarRepositories } from "../useCalendarQueries";

/**
 * The calendar's reminder service, alive as long as the application layout: a pass at start and
 * every minute, showing desktop notifications through the host.
 */
export function CalendarReminders() {
  const { calendar } = useCalendarRepositories();
  useEffect(
    () =>
      startReminders({
        inHost: async () => (await bridge.mode()) !== "preview",
        permission: async () => {
          const answer = await bridge.invoke<string>("notify_permission");
          return answer === "granted" || answer === "denied" ? answer : "default";
        },
        occurrences: (start, end) => calendar.reminderOccurrences(start, end),
        notify: async (title, body) => {
          await bridge.invoke("notify", { title, body });
        },
        bodyOf: (r) =>
          r.minutes > 0
            ? t("calendar.notification", { min: r.minutes, title: r.title })
            : t("calendar.notificationNow", { title: r.title }),
        now: () => Date.now(),
      }),
    [calendar],
  );
  return null;
}
