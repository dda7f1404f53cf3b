import { createRootRoute, createRoute, lazyRouteComponent, Navigate } from "@tanstack/react-router";
import { AppShell } from "@shell/layout/AppShell";
import { readTasksSearch, readTodaySearch } from "./search";

const comingSoon = lazyRouteComponent(
  () => import("./placeholders/ComingSoonPage"),
  "ComingSoonPage",
);

export const rootRoute = createRootRoute({
  component: AppShell,
  // The window opens "/index.html" and old links may point anywhere: both land on Today.
  notFoundComponent: () => <Navigate to="/" replace />,
});

const page = <Path extends string>(path: Path) =>
  createRoute({ getParentRoute: () => rootRoute, path, component: comingSoon });

export const todayRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  validateSearch: readTodaySearch,
  component: comingSoon,
});

export const tasksRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/tasks",
  validateSearch: readTasksSearch,
  component: comingSoon,
});

export const accountRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/account",
  component: lazyRouteComponent(
    () => import("./placeholders/AccountPlaceholderPage"),
    "AccountPlaceholderPage",
  ),
});

export const goalsRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/goals",
  component: lazyRouteComponent(() => import("@planning/goals/ui/GoalsPage"), "GoalsPage"),
});

export const journalRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/journal/$journalId",
  component: comingSoon,
});

export const routeTree = rootRoute.addChildren([
  todayRoute,
  goalsRoute,
  tasksRoute,
  page("/habits"),
  page("/health"),
  page("/finance"),
  page("/calendar"),
  page("/business"),
  page("/support"),
  accountRoute,
  journalRoute,
]);
