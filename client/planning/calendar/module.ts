import { lazyRouteComponent } from "@tanstack/react-router";
import { CalendarDays } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { prefetchCalendarPage } from "./calendarPrefetch";
import { calendarRepositoriesFactory } from "./calendarRepositories";
import { CalendarReminders } from "./ui/CalendarReminders";

/**
 * The calendar section: four views of events and series, the event dialog, desktop reminders,
 * and its settings card (the "no goal" mark and the daily limit of timed events).
 */
export const calendarModule: DomainModule = {
  id: "calendar",
  queryDomain: "calendar",
  // The event dialog lists the active goals.
  readsFrom: ["goals"],
  repositories: calendarRepositoriesFactory,
  page: {
    path: "/calendar",
    component: lazyRouteComponent(() => import("./ui/CalendarPage"), "CalendarPage"),
    prefetch: prefetchCalendarPage,
  },
  nav: { order: 7, labelKey: "nav.calendar", icon: CalendarDays, comingSoon: false },
  // Not a dialog: the reminder service, which lives exactly as long as the layout.
  layoutDialogs: [CalendarReminders],
  settingsCards: [
    {
      order: 20,
      Card: lazy(() =>
        import("./ui/CalendarSettingsCard").then((m) => ({ default: m.CalendarSettingsCard })),
      ),
    },
  ],
};
