import { lazyRouteComponent } from "@tanstack/react-router";
import { UserRound } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { DeviceSyncLoop } from "./sync/DeviceSyncLoop";
import { BotWelcomeDialog } from "./ui/BotWelcomeDialog";

/**
 * The account page, its time-zone and device-sync cards, the device-sync loop and the welcome
 * shown after a new chat-bot account.
 */
export const accountModule: DomainModule = {
  id: "account",
  queryDomain: "account",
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
  layoutDialogs: [BotWelcomeDialog, DeviceSyncLoop],
};
