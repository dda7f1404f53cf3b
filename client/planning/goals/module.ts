import { lazyRouteComponent } from "@tanstack/react-router";
import { Target } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { goalsRepositoriesFactory } from "./goalsRepositories";
import { readGoalsSearch, useGoalPaletteEntries } from "./paletteEntries";

export const goalsModule: DomainModule = {
  id: "goals",
  queryDomain: "goals",
  // Linked goals follow health, finance and business figures; habit goals count check-ins.
  readsFrom: ["health", "finance", "business", "habits"],
  repositories: goalsRepositoriesFactory,
  page: {
    path: "/goals",
    component: lazyRouteComponent(() => import("./ui/GoalsPage"), "GoalsPage"),
    validateSearch: readGoalsSearch,
  },
  nav: { order: 2, labelKey: "nav.goals", icon: Target, comingSoon: false },
  usePaletteEntries: useGoalPaletteEntries,
};
