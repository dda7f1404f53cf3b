import { Briefcase, type LucideIcon } from "lucide-react";
import type { QueryDomain } from "@data/queryKeys";
import type { MessageKey } from "@shell/i18n/catalogue";
import type { DomainModule } from "@shell/modules/domainModule";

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
export const businessSection = planned({
  id: "business",
  queryDomain: "business",
  path: "/business",
  order: 8,
  labelKey: "nav.business",
  icon: Briefcase,
});
