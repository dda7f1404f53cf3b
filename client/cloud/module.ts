import { lazyRouteComponent } from "@tanstack/react-router";
import { UserRound } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { statisticsSourcesFactory } from "./statistics/statisticsRepositories";
import { BotWelcomeDialog } from "./ui/BotWelcomeDialog";
import { UpdateBanner } from "./updates/ui/UpdateBanner";

/**
 * The account page with its statistics, its time-zone card, the welcome shown after a new
 * chat-bot account, and the update banner.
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
  ],
  layoutDialogs: [BotWelcomeDialog, UpdateBanner],
};
