import {
  createRootRoute,
  createRoute,
  lazyRouteComponent,
  Navigate,
  type RouteComponent,
} from "@tanstack/react-router";
import { useLayoutEffect } from "react";
import { AppShell } from "@shell/layout/AppShell";
import type { DomainModule } from "@shell/modules/domainModule";
import { dismissStartFrame } from "./start/startFrame";

const comingSoonPage = lazyRouteComponent(
  () => import("@shell/navigation/placeholders/ComingSoonPage"),
  "ComingSoonPage",
);

/**
 * The start frame goes when the first page has been mounted: a lazy page suspends until its chunk
 * has loaded, so the layout never shows an empty content area under the frame's removal.
 */
function takingAwayStartFrame(Page: RouteComponent): RouteComponent {
  function PageAfterStartFrame() {
    useLayoutEffect(() => dismissStartFrame(), []);
    return <Page />;
  }
  return Object.assign(PageAfterStartFrame, { preload: Page.preload });
}

/** A section flagged as coming soon shows the placeholder even when its page exists. */
function pageComponent(module: DomainModule): RouteComponent {
  const page = module.page?.component;
  return takingAwayStartFrame(page && !module.nav?.comingSoon ? page : comingSoonPage);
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
