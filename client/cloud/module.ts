import { lazyRouteComponent } from "@tanstack/react-router";
import { UserRound } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { statisticsSourcesFactory } from "./statistics/statisticsRepositories";

// Layout dialogs and services load after the first screen, with their code.
const BotWelcomeDialog = lazy(() =>
  import("./ui/BotWelcomeDialog").then((m) => ({ default: m.BotWelcomeDialog })),
);
const UpdateBanner = lazy(() =>
  import("./updates/ui/UpdateBanner").then((m) => ({ default: m.UpdateBanner })),
);
const DeviceSyncLoop = lazy(() =>
  import("./sync/DeviceSyncLoop").then((m) => ({ default: m.DeviceSyncLoop })),
);

/**
 * The account page with its statistics, its time-zone and device-sync cards, the device-sync
 * loop, the welcome shown after a new chat-bot account, and the update banner.
 */
export const accountModule: DomainModule = {
  id: "account",
  queryDomain: "account",
  repositories: statisticsSourcesFactory,
  page: {
    path: "/account",
    component: lazyRouteComponent(() => import("./ui/AccountPage"), "AccountPage"),
  },
  nav: { order: 10, labelKey: "nav.account", icon: UserRound, comingSoon: false },
  settingsCards: [
    {
      order: 10,
      Card: lazy(() =>
        import("@shell/settings/TimeZoneCard").then((m) => ({ default: m.TimeZoneCard })),
      ),
    },
    {
      // After the time-zone, calendar and Google Calendar cards, before data export.
      order: 70,
      Card: lazy(() =>
        import("./sync/DeviceSyncCard").then((m) => ({ default: m.DeviceSyncCard })),
      ),
    },
  ],
  layoutDialogs: [BotWelcomeDialog, UpdateBanner, DeviceSyncLoop],
};
