import { lazyRouteComponent } from "@tanstack/react-router";
import { HeartPulse } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { healthRepositoryFactory } from "./healthRepository";
import { useProductPaletteEntries } from "./paletteEntries";

export const healthModule: DomainModule = {
  id: "health",
  queryDomain: "health",
  repositories: healthRepositoryFactory,
  page: {
    path: "/health",
    component: lazyRouteComponent(() => import("./ui/HealthPage"), "HealthPage"),
  },
  nav: { order: 5, labelKey: "nav.health", icon: HeartPulse, comingSoon: false },
  usePaletteEntries: useProductPaletteEntries,
};
