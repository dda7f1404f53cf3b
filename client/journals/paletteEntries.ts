import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { NotebookPen } from "lucide-react";
import { useRepositories } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { journalsRepositoriesKey } from "./journalsRepositories";

export const PALETTE_NOTE_LIMIT = 8;

/** The first words of a note without a title. */
const opening = (text: string) => (text.length > 60 ? `${text.slice(0, 60)}…` : text);

/** The journals module's palette search: a found note opens its journal. */
export function useNotePaletteEntries(query: string): readonly PaletteEntry[] {
  const { journals } = useRepositories(journalsRepositoriesKey);
  const navigate = useNavigate();
  const searching = query.trim() !== "";
  const found = useQuery({
    queryKey: ["journals", "palette", query.trim().toLowerCase()],
    queryFn: async () => {
      const all = await journals.list(true);
      const lists = await Promise.all(
        all.map((journal) => journals.listEntries(journal.id, query)),
      );
      return lists.flat().slice(0, PALETTE_NOTE_LIMIT);
    },
    enabled: searching,
  });
  if (!searching || !found.data) return [];
  return found.data.map((note) => ({
    key: `journals:${note.id}`,
    label: note.title ?? opening(note.text),
    kind: t("search.note"),
    icon: NotebookPen,
    run: () => void navigate({ to: "/journal/$journalId", params: { journalId: note.journalId } }),
  }));
}
