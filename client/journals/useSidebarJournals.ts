import { useMemo } from "react";
import type { SidebarJournals } from "@shell/navigation/sidebarJournals";
import { openJournalManager } from "./managerDialogState";
import { useJournals } from "./useJournalQueries";
import { journalIcon } from "./ui/journalIcons";
import { journalTitle } from "./ui/journalTitle";

/** The sidebar's journals: the visible ones in their order, and the manager. */
export function useSidebarJournalList(): SidebarJournals {
  const { data } = useJournals();
  return useMemo(
    () => ({
      journals: (data ?? [])
        .filter((journal) => !journal.hidden)
        .map((journal) => ({
          id: journal.id,
          kind: journal.kind,
          title: journalTitle(journal),
          Icon: journalIcon(journal.icon),
        })),
      manage: openJournalManager,
    }),
    [data],
  );
}
