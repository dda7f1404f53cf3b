import { type ComponentType, createContext, type ReactNode, useContext, useMemo } from "react";
import { navItemsOf, type NavItem } from "@shell/navigation/navItems";
import type { SidebarJournals } from "@shell/navigation/sidebarJournals";
import type { DomainModule, PaletteEntry, SettingsCard } from "./domainModule";

/** What the shell draws from the module list, derived once. */
export interface ShellContributions {
  navItems: readonly NavItem[];
  settingsCards: readonly SettingsCard[];
  layoutDialogs: readonly ComponentType[];
  /** The hook of the module that supplies the sidebar's journals, if any does. */
  useSidebarJournals: (() => SidebarJournals) | null;
  /** The modules' palette searches, in module order; the list never changes after start-up. */
  paletteSources: readonly ((query: string) => readonly PaletteEntry[])[];
}

export function shellContributions(modules: readonly DomainModule[]): ShellContributions {
  const journalSources = modules.filter((module) => module.useSidebarJournals);
  if (journalSources.length > 1) {
    throw new Error(`Only one module may supply the sidebar's journals`);
  }
  return {
    navItems: navItemsOf(modules),
    settingsCards: modules
      .flatMap((module) => module.settingsCards ?? [])
      .sort((a, b) => a.order - b.order),
    layoutDialogs: modules.flatMap((module) => module.layoutDialogs ?? []),
    useSidebarJournals: journalSources[0]?.useSidebarJournals ?? null,
    paletteSources: modules.flatMap((module) =>
      module.usePaletteEntries ? [module.usePaletteEntries] : [],
    ),
  };
}

const noContributions: ShellContributions = shellContributions([]);

const ShellModulesContext = createContext<ShellContributions>(noContributions);

export function ShellModulesProvider({
  modules,
  children,
}: {
  modules: readonly DomainModule[];
  children: ReactNode;
}) {
  const contributions = useMemo(() => shellContributions(modules), [modules]);
  return (
    <ShellModulesContext.Provider value={contributions}>{children}</ShellModulesContext.Provider>
  );
}

export function useShellContributions(): ShellContributions {
  return useContext(ShellModulesContext);
}

export function useNavItems(): readonly NavItem[] {
  return useShellContributions().navItems;
}
