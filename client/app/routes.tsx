import {
  createRootRoute,
  createRoute,
  lazyRouteComponent,
  Navigate,
  type RouteComponent,
} from "@tanstack/react-router";
import { BotWelcomeDialog } from "@cloud/ui/BotWelcomeDialog";
import { AppShell } from "@shell/layout/AppShell";
import { navItemById, type NavItemId } from "@shell/navigation/navItems";
import { readTasksSearch, readTodaySearch } from "@shell/navigation/search";

/**
 * Each section's page, loaded in a chunk of its own. A section takes its page from here once
 * its navigation item is no longer flagged as coming soon.
 */
const sectionPages: Partial<Record<NavItemId, RouteComponent>> = {
  goals: lazyRouteComponent(() => import("@planning/goals/ui/GoalsPage"), "GoalsPage"),
  account: lazyRouteComponent(() => import("@cloud/ui/AccountPage"), "AccountPage"),
};

const comingSoonPage = lazyRouteComponent(
  () => import("@shell/navigation/placeholders/ComingSoonPage"),
  "ComingSoonPage",
);

/** Coming-soon pages that already carry something useful. */
const placeholderPages: Partial<Record<NavItemId, RouteComponent>> = {};

function sectionComponent(id: NavItemId): RouteComponent {
  const page = sectionPages[id];
  if (page && !navItemById(id).comingSoon) return page;
  return placeholderPages[id] ?? comingSoonPage;
}

export const rootRoute = createRootRoute({
  component: () => <AppShell dialogs={<BotWelcomeDialog />} />,
  // The window opens "/index.html" and old links may point anywhere: both land on Today.
  notFoundComponent: () => <Navigate to="/" replace />,
});

const section = <Path extends string>(id: NavItemId, path: Path) =>
  createRoute({ getParentRoute: () => rootRoute, path, component: sectionComponent(id) });

export const todayRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  validateSearch: readTodaySearch,
  component: sectionComponent("today"),
});

export const tasksRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/tasks",
  validateSearch: readTasksSearch,
  component: sectionComponent("tasks"),
});

export const journalRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/journal/$journalId",
  component: comingSoonPage,
});

export const routeTree = rootRoute.addChildren([
  todayRoute,
  section("goals", "/goals"),
  tasksRoute,
  section("habits", "/habits"),
  section("health", "/health"),
  section("finance", "/finance"),
  section("calendar", "/calendar"),
  section("business", "/business"),
  section("support", "/support"),
  section("account", "/account"),
  journalRoute,
]);
