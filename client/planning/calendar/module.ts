import { CalendarDays } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";

/**
 * The calendar section. Its page is not built yet; its settings card (the "no goal" mark and the
 * daily limit of timed events) already sits on the account page's settings tab.
 */
export const calendarModule: DomainModule = {
  id: "calendar",
  queryDomain: "calendar",
  page: { path: "/calendar" },
  nav: { order: 7, labelKey: "nav.calendar", icon: CalendarDays, comingSoon: true },
  settingsCards: [
    {
      order: 20,
      Card: lazy(() =>
        import("./ui/CalendarSettingsCard").then((m) => ({ default: m.CalendarSettingsCard })),
      ),
    },
  ],
};
