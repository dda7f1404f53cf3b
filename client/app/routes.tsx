import {
  createRootRoute,
  createRoute,
  lazyRouteComponent,
  Navigate,
  redirect,
  type RouteComponent,
} from "@tanstack/react-router";
import { useLayoutEffect } from "react";
import { useActiveLocale } from "@shell/i18n/translate";
import { AppShell } from "@shell/layout/AppShell";
import type { DomainModule, PagePrefetchContext } from "@shell/modules/domainModule";
import { isOpeningPath, navItemsOf, startPathOf } from "@shell/navigation/navItems";
import { whenIdle } from "@shell/idle";
import { dismissStartFrame } from "./start/startFrame";

const comingSoonPage = lazyRouteComponent(
  () => import("@shell/navigation/placeholders/ComingSoonPage"),
  "ComingSoonPage",
);

/**
 * The router keeps a page from drawing again unless its own state changes; this wrapper draws it
 * again in a newly chosen language, without remounting it (typed text stays). It also takes the
 * start frame away once the first page has been mounted: a lazy page suspends until its chunk
 * has loaded, so the layout never shows an empty content area under the frame's removal.
 */
function routePage(Page: RouteComponent): RouteComponent {
  function RoutePage() {
    useActiveLocale();
    useLayoutEffect(() => dismissStartFrame(), []);
    return <Page />;
  }
  // The router fetches a lazy page's chunk through `preload` before showing it.
  return Object.assign(RoutePage, { preload: Page.preload });
}

/** A section flagged as coming soon shows the placeholder even when its page exists. */
function pageComponent(module: DomainModule): RouteComponent {
  const page = module.page?.component;
  return routePage(page && !module.nav?.comingSoon ? page : comingSoonPage);
}

/**
 * Starts loading the chunk of the page the application opens on, so that it arrives while the
 * start sequence still waits for the host instead of after it; the start page is also where
 * the person most often goes back to.
 */
export function preloadStartPage(modules: readonly DomainModule[]): void {
  const startPath = startPathOf(navItemsOf(modules));
  const start = modules.find((module) => module.page?.path === startPath);
  if (!start?.page || start.nav?.comingSoon) return;
  // A failed load is reported by the router when the page is really shown.
  start.page.component?.preload?.()?.catch(() => undefined);
}

/**
 * Loads the chunks of the pages one at a time whenever the window is idle: a first visit then
 * waits for no code, also when no hover announced it (a shortcut, the palette, the keyboard).
 */
export function preloadPagesWhenIdle(modules: readonly DomainModule[]): void {
  const pending = modules.flatMap((module) => {
    const preload = module.page?.component?.preload;
    return preload && !module.nav?.comingSoon ? [preload] : [];
  });
  const next = () => {
    const preload = pending.shift();
    if (!preload) return;
    void Promise.resolve(preload())
      // A failed load is reported by the router when the page is really shown.
      .catch(() => undefined)
      .finally(() => whenIdle(next, 1000));
  };
  whenIdle(next, 1000);
}

/** The route's loader: starts the page's prefetch and lets the navigation go on at once. */
function prefetchLoader(module: DomainModule, context: PagePrefetchContext | undefined) {
  const prefetch = module.page?.prefetch;
  if (!prefetch || !context || module.nav?.comingSoon) return undefined;
  return () => {
    prefetch(context).catch(() => undefined);
  };
}

/**
 * The layout with one route per module page; every page is loaded in a chunk of its own. With a
 * prefetch context, pages that declare a prefetch start their reads when navigation begins.
 */
export function buildRouteTree(
  modules: readonly DomainModule[],
  prefetchContext?: PagePrefetchContext,
) {
  const startPath = startPathOf(navItemsOf(modules));
  // Only the first address of a launch is moved to the start page: "/" reached later (the
  // sidebar, an unknown address) shows Today, built or not.
  let opened = false;
  const rootRoute = createRootRoute({
    component: AppShell,
    beforeLoad: ({ location }) => {
      if (opened) return;
      opened = true;
      if (startPath !== "/" && isOpeningPath(location.pathname)) {
        throw redirect({ to: startPath, replace: true });
      }
    },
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
            loader: prefetchLoader(module, prefetchContext),
          }),
        ]
      : [],
  );
  return rootRoute.addChildren(pages);
}
