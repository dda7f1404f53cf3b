import {
  createRootRoute,
  createRoute,
  lazyRouteComponent,
  Navigate,
  type RouteComponent,
} from "@tanstack/react-router";
import { AppShell } from "@shell/layout/AppShell";
import type { DomainModule } from "@shell/modules/domainModule";

const comingSoonPage = lazyRouteComponent(
  () => import("@shell/navigation/placeholders/ComingSoonPage"),
  "ComingSoonPage",
);

/** A section flagged as coming soon shows the placeholder even when its page exists. */
function pageComponent(module: DomainModule): RouteComponent {
  const page = module.page?.component;
  return page && !module.nav?.comingSoon ? page : comingSoonPage;
}

/** The layout with one route per module page; every page is loaded in a chunk of its own. */
export function buildRouteTree(modules: readonly DomainModule[]) {
  const rootRoute = createRootRoute({
    component: AppShell,
    // The window opens "/index.html" and old links may point anywhere: both land on Today.
    notFoundComponent: () => <Navigate to="/" replace />,
  });
  const pages = modules.flatMap((module) =>
    module.page
      ? [
          createRoute({
            getParentRoute: () => rootRoute,
            path: module.page.path,
            validateSearch: module.page.validateSearch,
            component: pageComponent(module),
          }),
        ]
      : [],
  );
  return rootRoute.addChildren(pages);
}
