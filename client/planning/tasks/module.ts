import { lazyRouteComponent } from "@tanstack/react-router";
import { ListChecks } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { readTasksSearch } from "@shell/navigation/search";
import { useTaskPaletteEntries } from "./paletteEntries";
import { tasksRepositoriesFactory } from "./tasksRepositories";

export const tasksModule: DomainModule = {
  id: "tasks",
  queryDomain: "tasks",
  repositories: tasksRepositoriesFactory,
  page: {
    path: "/tasks",
    component: lazyRouteComponent(() => import("./ui/TasksPage"), "TasksPage"),
    validateSearch: readTasksSearch,
  },
  nav: { order: 3, labelKey: "nav.tasks", icon: ListChecks, comingSoon: false },
  usePaletteEntries: useTaskPaletteEntries,
};
