import {
  Briefcase,
  HeartPulse,
  ListChecks,
  type LucideIcon,
  Repeat,
  Sun,
  Wallet,
} from "lucide-react";
import type { QueryDomain } from "@data/queryKeys";
import type { MessageKey } from "@shell/i18n/catalogue";
import type { DomainModule } from "@shell/modules/domainModule";
import { readTasksSearch, readTodaySearch } from "@shell/navigation/search";

interface PlannedSection {
  id: string;
  queryDomain: QueryDomain;
  path: string;
  order: number;
  labelKey: MessageKey;
  icon: LucideIcon;
  validateSearch?: (raw: Record<string, unknown>) => object;
  readsFrom?: readonly QueryDomain[];
}

/** A section whose domain is not built yet: its sidebar entry and the coming-soon page. */
function planned(section: PlannedSection): DomainModule {
  const { id, queryDomain, path, order, labelKey, icon, validateSearch, readsFrom } = section;
  return {
    id,
    queryDomain,
    readsFrom,
    page: { path, validateSearch },
    nav: { order, labelKey, icon, comingSoon: true },
  };
}

// Each line gives way to the domain's own module once the domain is built.
export const todaySection = planned({
  id: "today",
  queryDomain: "today",
  path: "/",
  order: 1,
  labelKey: "nav.today",
  icon: Sun,
  validateSearch: readTodaySearch,
  // The day's plan shows the day's events.
  readsFrom: ["calendar"],
});

export const tasksSection = planned({
  id: "tasks",
  queryDomain: "tasks",
  path: "/tasks",
  order: 3,
  labelKey: "nav.tasks",
  icon: ListChecks,
  validateSearch: readTasksSearch,
});

export const habitsSection = planned({
  id: "habits",
  queryDomain: "habits",
  path: "/habits",
  order: 4,
  labelKey: "nav.habits",
  icon: Repeat,
});

export const healthSection = planned({
  id: "health",
  queryDomain: "health",
  path: "/health",
  order: 5,
  labelKey: "nav.health",
  icon: HeartPulse,
});

export const financeSection = planned({
  id: "finance",
  queryDomain: "finance",
  path: "/finance",
  order: 6,
  labelKey: "nav.finance",
  icon: Wallet,
});

export const businessSection = planned({
  id: "business",
  queryDomain: "business",
  path: "/business",
  order: 8,
  labelKey: "nav.business",
  icon: Briefcase,
});
