import { lazyRouteComponent } from "@tanstack/react-router";
import { Sun } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { readTodaySearch } from "@shell/navigation/search";
import { todayRepositoriesFactory } from "./todayRepositories";
import { MonthlyReviewHost } from "./ui/MonthlyReviewHost";

/** The start page: it gathers the day from every domain and hosts the monthly goal review. */
export const todayModule: DomainModule = {
  id: "today",
  queryDomain: "today",
  // The money, weight and mood figures; the other widgets read under their own domains' keys.
  readsFrom: ["calendar", "health", "finance", "diary"],
  repositories: todayRepositoriesFactory,
  page: {
    path: "/",
    component: lazyRouteComponent(() => import("./ui/TodayPage"), "TodayPage"),
    validateSearch: readTodaySearch,
  },
  nav: { order: 1, labelKey: "nav.today", icon: Sun, comingSoon: false },
  layoutDialogs: [MonthlyReviewHost],
};
