import { lazyRouteComponent } from "@tanstack/react-router";
import { UserRound } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";
import { statisticsSourcesFactory } from "./statistics/statisticsRepositories";

// Layout dialogs load after the first screen, with their dialog code.
const BotWelcomeDialog = lazy(() =>
  import("./ui/BotWelcomeDialog").then((m) => ({ default: m.BotWelcomeDialog })),
);
const UpdateBanner = lazy(() =>
  import("./updates/ui/UpdateBanner").then((m) => ({ default: m.UpdateBanner })),
);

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
