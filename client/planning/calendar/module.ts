import { lazyRouteComponent } from "@tanstack/react-router";
import { CalendarDays } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { calendarRepositoriesFactory } from "./calendarRepositories";
import { useEventPaletteEntries } from "./paletteEntries";

// The reminder service and the page's reads ahead load their code (the recurrence engine and
// the time-zone library) after the first chunk.
const CalendarReminders = lazy(() =>
  import("./ui/CalendarReminders").then((m) => ({ default: m.CalendarReminders })),
);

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
    prefetch: async (context) => (await import("./calendarPrefetch")).prefetchCalendarPage(context),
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
  usePaletteEntries: useEventPaletteEntries,
};
