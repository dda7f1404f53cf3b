import { Star } from "lucide-react";
import { describe, expect, it } from "vitest";
import type { DomainModule } from "./domainModule";
import { shellContributions } from "./shellModules";

const Card = () => null;
const section = (id: string, order: number, extra: Partial<DomainModule> = {}): DomainModule => ({
  id,
  queryDomain: "tasks",
  page: { path: `/${id}` },
  nav: { order, labelKey: "nav.tasks", icon: Star, comingSoon: false },
  ...extra,
});

describe("shell contributions", () => {
  it("orders the sidebar and the settings cards by their positions, not the list's", () => {
    const contributions = shellContributions([
      section("b", 2, { settingsCards: [{ order: 5, Card }] }),
      section("a", 1, { settingsCards: [{ order: 9, Card }] }),
      { id: "hidden", queryDomain: "journals", settingsCards: [{ order: 1, Card }] },
    ]);
    expect(contributions.navItems.map((item) => item.id)).toEqual(["a", "b"]);
    expect(contributions.settingsCards.map((card) => card.order)).toEqual([1, 5, 9]);
  });

  it.each([
    ["two items at one position", [section("a", 1), section("b", 1)], /share sidebar position 1/],
    [
      "an item without a page",
      [{ ...section("a", 1), page: undefined }],
      /navigation item but no page/,
    ],
    [
      "two journal sources",
      [
        { id: "x", queryDomain: "journals", useSidebarJournals: () => ({ journals: [] }) },
        { id: "y", queryDomain: "diary", useSidebarJournals: () => ({ journals: [] }) },
      ],
      /Only one module/,
    ],
  ] as [string, DomainModule[], RegExp][])("refuses %s", (_name, modules, message) => {
    expect(() => shellContributions(modules)).toThrow(message);
  });
});
