import { lazyRouteComponent } from "@tanstack/react-router";
import { Briefcase } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { businessRepositoriesFactory } from "./businessRepositories";

export const businessModule: DomainModule = {
  id: "business",
  queryDomain: "business",
  // The combined view is in the main currency (a setting) at the ledger's exchange rates.
  readsFrom: ["settings", "finance"],
  repositories: businessRepositoriesFactory,
  page: {
    path: "/business",
    component: lazyRouteComponent(() => import("./ui/BusinessPage"), "BusinessPage"),
  },
  nav: { order: 8, labelKey: "nav.business", icon: Briefcase, comingSoon: false },
};
