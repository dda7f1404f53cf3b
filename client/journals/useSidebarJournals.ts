import { useMemo } from "react";
import { useActiveLocale } from "@shell/i18n/translate";
import type { SidebarJournals } from "@shell/navigation/sidebarJournals";
import { openJournalManager } from "./managerDialogState";
import { useJournals } from "./useJournalQueries";
import { journalIcon } from "./ui/journalIcons";
import { journalTitle } from "./ui/journalTitle";

/** The sidebar's journals: the visible ones in their order, and the manager. */
export function useSidebarJournalList(): SidebarJournals {
  const { data } = useJournals();
  // Built-in journals' titles are texts of the catalogue: a language switch names them anew.
  const locale = useActiveLocale();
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
    // `locale` is read by the titles through the catalogue, not by name here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [data, locale],
  );
}
