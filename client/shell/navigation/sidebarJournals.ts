import { BookOpen, type LucideIcon } from "lucide-react";
import { useShellContributions } from "@shell/modules/shellModules";

/** A journal as the sidebar lists it: visible journals only, in their order. */
export interface SidebarJournal {
  readonly id: string;
  /** "relationships", "friends", "travel" or "custom". */
  readonly kind: string;
  /** Already translated for built-in journals. */
  readonly title: string;
  readonly Icon: LucideIcon;
}

export interface SidebarJournals {
  readonly journals: readonly SidebarJournal[];
  /** Opens the journal manager; absent while there is none. */
  readonly manage?: () => void;
}

const NO_JOURNALS: SidebarJournals = { journals: [] };
const useNoJournals = () => NO_JOURNALS;

/** The journals module supplies the list and the manager; until then the section is empty. */
export function useSidebarJournals(): SidebarJournals {
  // The module list is fixed for the interface load, so the same hook runs on every render.
  const useJournals = useShellContributions().useSidebarJournals ?? useNoJournals;
  return useJournals();
}

export const DEFAULT_JOURNAL_ICON: LucideIcon = BookOpen;
