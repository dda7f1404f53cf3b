import { lazyRouteComponent } from "@tanstack/react-router";
import { Repeat } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { habitsRepositoriesFactory } from "./habitsRepositories";

export const habitsModule: DomainModule = {
  id: "habits",
  queryDomain: "habits",
  repositories: habitsRepositoriesFactory,
  page: {
    path: "/habits",
    component: lazyRouteComponent(() => import("./ui/HabitsPage"), "HabitsPage"),
  },
  nav: { order: 4, labelKey: "nav.habits", icon: Repeat, comingSoon: false },
};
