import { lazyRouteComponent } from "@tanstack/react-router";
import { Wallet } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { prefetchFinancePage } from "./financePrefetch";
import { financeRepositoriesFactory } from "./financeRepositories";
import { useTransactionPaletteEntries } from "./paletteEntries";

export const financeModule: DomainModule = {
  id: "finance",
  queryDomain: "finance",
  // Totals are shown in the main currency, a setting.
  readsFrom: ["settings"],
  repositories: financeRepositoriesFactory,
  page: {
    path: "/finance",
    component: lazyRouteComponent(() => import("./ui/FinancePage"), "FinancePage"),
    prefetch: prefetchFinancePage,
  },
  nav: { order: 6, labelKey: "nav.finance", icon: Wallet, comingSoon: false },
  usePaletteEntries: useTransactionPaletteEntries,
};
