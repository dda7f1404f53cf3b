import { lazyRouteComponent } from "@tanstack/react-router";
import { UserRound } from "lucide-react";
import { lazy } from "react";
import type { DomainModule } from "@shell/modules/domainModule";

// A layout dialog: it loads after the first screen, with its dialog code.
const BotWelcomeDialog = lazy(() =>
  import("./ui/BotWelcomeDialog").then((m) => ({ default: m.BotWelcomeDialog })),
);

/** The account page, its time-zone card and the welcome shown after a new chat-bot account. */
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
  ],
  layoutDialogs: [BotWelcomeDialog],
};
