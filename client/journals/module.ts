import { lazyRouteComponent } from "@tanstack/react-router";
import { MessageCircleHeart } from "lucide-react";
import type { DomainModule } from "@shell/modules/domainModule";
import { journalsRepositoriesFactory } from "./journalsRepositories";
import { useNotePaletteEntries } from "./paletteEntries";
import { JournalManagerHost } from "./ui/JournalManagerHost";
import { useSidebarJournalList } from "./useSidebarJournals";

/** The journals: one page per journal, the sidebar's journal list and the journal manager. */
export const journalsModule: DomainModule = {
  id: "journals",
  queryDomain: "journals",
  repositories: journalsRepositoriesFactory,
  page: {
    path: "/journal/$journalId",
    component: lazyRouteComponent(() => import("./ui/JournalPage"), "JournalPage"),
  },
  useSidebarJournals: useSidebarJournalList,
  usePaletteEntries: useNotePaletteEntries,
  layoutDialogs: [JournalManagerHost],
};

/** The Companion page with the mood diary; its reads are the diary's. */
export const companionModule: DomainModule = {
  id: "support",
  queryDomain: "diary",
  // The mood links count workout days as a tag.
  readsFrom: ["health"],
  page: {
    path: "/support",
    component: lazyRouteComponent(() => import("./ui/CompanionPage"), "CompanionPage"),
  },
  nav: { order: 9, labelKey: "nav.support", icon: MessageCircleHeart, comingSoon: false },
};
