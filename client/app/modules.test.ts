import { QueryClient } from "@tanstack/react-query";
import { Target } from "lucide-react";
import { describe, expect, it, vi } from "vitest";
import { createRepositories } from "@data/repositories";
import type { DomainModule } from "@shell/modules/domainModule";
import { type QueryDomain, staleDomainsAfter } from "@data/queryKeys";
import { shellContributions } from "@shell/modules/shellModules";
import { isNavItemActive } from "@shell/navigation/navItems";
import { pageKeyOf } from "@shell/navigation/pageKey";
import { filterPaletteItems } from "@shell/navigation/palette";
import { shortcutOf } from "@shell/navigation/shortcuts";
import { modules } from "./modules";
import { buildRouteTree, preloadPagesWhenIdle } from "./routes";

const { navItems, settingsCards, layoutDialogs } = shellContributions(modules);
const itemById = (id: string) => {
  const item = navItems.find((candidate) => candidate.id === id);
  if (!item) throw new Error(`no item ${id}`);
  return item;
};

describe("the module list", () => {
  it("gives the sidebar its ten sections in order, the built ones without the Soon mark", () => {
    expect(navItems.map((item) => [item.path, item.labelKey, item.comingSoon])).toEqual([
      ["/", "nav.today", false],
      ["/goals", "nav.goals", false],
      ["/tasks", "nav.tasks", false],
      ["/habits", "nav.habits", false],
      ["/health", "nav.health", false],
      ["/finance", "nav.finance", false],
      ["/calendar", "nav.calendar", false],
      ["/business", "nav.business", false],
      ["/support", "nav.support", false],
      ["/account", "nav.account", false],
    ]);
  });

  it("routes every section and the journal page", () => {
    const paths = (buildRouteTree(modules).children as { options: { path: string } }[]).map(
      (route) => route.options.path,
    );
    expect(paths).toEqual([...navItems.map((item) => item.path), "/journal/$journalId"]);
  });

  it("starts a page's first reads from its route without holding the navigation back", async () => {
    const prefetch = vi.fn(() => Promise.reject(new Error("the host went away")));
    const page: DomainModule = { id: "x", queryDomain: "goals", page: { path: "/x", prefetch } };
    const context = {
      queryClient: new QueryClient(),
      repositories: createRepositories({} as never, []),
    };
    const [route] = buildRouteTree([page], context).children as {
      options: { loader?: () => unknown };
    }[];
    // The loader answers at once; the failed read is left for the page's own reads to show.
    expect(route?.options.loader?.()).toBeUndefined();
    expect(prefetch).toHaveBeenCalledWith(context);
    await Promise.resolve();
    // Without a cache to fill, no route reads ahead.
    const routes = buildRouteTree(modules).children as { options: { loader?: unknown } }[];
    expect(routes.filter((r) => r.options.loader !== undefined)).toEqual([]);
  });

  it("loads the pages' code one page at a time once idle, past a failed one, never a coming-soon page", async () => {
    vi.useFakeTimers();
    try {
      const loads: string[] = [];
      const page = (id: string, comingSoon = false, fails = false): DomainModule => ({
        id,
        queryDomain: "goals",
        page: {
          path: `/${id}`,
          component: Object.assign(() => null, {
            preload: () => {
              loads.push(id);
              return fails ? Promise.reject(new Error("no chunk")) : Promise.resolve();
            },
          }),
        },
        nav: { order: 1, labelKey: "nav.goals", icon: Target, comingSoon },
      });
      preloadPagesWhenIdle([page("a", false, true), page("soon", true), page("b")]);
      expect(loads).toEqual([]);
      await vi.advanceTimersByTimeAsync(1000);
      expect(loads).toEqual(["a"]);
      await vi.advanceTimersByTimeAsync(1000);
      expect(loads).toEqual(["a", "b"]);
      await vi.runAllTimersAsync();
      expect(loads).toEqual(["a", "b"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("sends Ctrl+9 to the companion page; the account has no digit", () => {
    const action = shortcutOf({
      code: "Digit9",
      ctrlKey: true,
      metaKey: false,
      altKey: false,
      shiftKey: false,
    });
    expect(action?.kind === "go" && navItems[action.itemIndex]?.path).toBe("/support");
  });

  it("puts the time-zone card before the calendar card and device sync after them, and hosts the monthly review, the calendar's reminders, the bot welcome, the update banner, the device-sync loop and the journal manager", () => {
    expect(settingsCards.map((card) => card.order)).toEqual([10, 20, 70]);
    expect(layoutDialogs).toHaveLength(6);
  });

  it("lists every section in the palette for an empty query", () => {
    expect(filterPaletteItems(navItems, (item) => item.id, " ")).toHaveLength(10);
  });

  it.each<[QueryDomain, QueryDomain[]]>([
    ["tasks", ["tasks"]],
    ["health", ["health", "today", "goals", "diary"]],
    ["diary", ["diary", "today"]],
    ["journals", ["journals"]],
    ["finance", ["finance", "today", "goals", "business"]],
    ["business", ["business", "goals"]],
    ["habits", ["habits", "goals"]],
    ["calendar", ["calendar", "today"]],
    ["goals", ["goals", "calendar"]],
    ["weekly", ["weekly"]],
  ])("a change in %s marks %j stale", (domain, expected) => {
    expect(staleDomainsAfter(domain, modules)).toEqual(expected);
  });
});

describe("active item and page key", () => {
  it.each([
    ["today", "/", true],
    ["today", "/goals", false],
    ["goals", "/goals", true],
    ["goals", "/goals/abc", true],
    ["goals", "/goalsx", false],
    ["tasks", "/", false],
    ["account", "/journal/x", false],
  ] as const)("%s is active on %s: %s", (id, path, active) => {
    expect(isNavItemActive(itemById(id), path)).toBe(active);
  });

  const journalKinds: Record<string, string> = {
    "def-journal-relationships": "relationships",
    "def-journal-friends": "friends",
    "def-journal-travel": "travel",
    "my-dreams": "custom",
  };
  const kindOf = (id: string) => journalKinds[id];

  it.each([
    ["/", "today"],
    ["/goals", "goals"],
    ["/tasks", "tasks"],
    ["/support", "support"],
    ["/account", "account"],
    ["/calendar/2026-01-01", "calendar"],
    ["/unknown", "today"],
    ["/journal/def-journal-relationships", "relationships"],
    ["/journal/def-journal-friends", "friends"],
    ["/journal/def-journal-travel", "travel"],
    ["/journal/my-dreams", "journal"],
    ["/journal/no-such-journal", "journal"],
  ])("%s → %s", (path, key) => {
    expect(pageKeyOf(path, navItems, kindOf)).toBe(key);
  });

  it("decodes an encoded journal id before looking it up", () => {
    const kind = (id: string) => (id === "a b" ? "travel" : undefined);
    expect(pageKeyOf("/journal/a%20b", navItems, kind)).toBe("travel");
  });
});
