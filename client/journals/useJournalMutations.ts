import { domainMutation } from "@data/useDomainMutation";
import type { NewDiaryEntry } from "./diaryRepository";
import type { NotePatch, NoteValues } from "./journalsRepository";
import { useJournalsRepositories } from "./useJournalQueries";

const useJournalsMutation = domainMutation("journals");
const useDiaryMutation = domainMutation("diary");

export function useCreateJournal() {
  const r = useJournalsRepositories();
  return useJournalsMutation(({ title, icon }: { title: string; icon: string }) =>
    r.journals.createCustom(title, icon),
  );
}

export function useSetJournalHidden() {
  const r = useJournalsRepositories();
  return useJournalsMutation(({ id, hidden }: { id: string; hidden: boolean }) =>
    r.journals.setHidden(id, hidden),
  );
}

export function useRemoveJournal() {
  const r = useJournalsRepositories();
  return useJournalsMutation((id: string) => r.journals.removeCustom(id));
}

export function useAddNote() {
  const r = useJournalsRepositories();
  return useJournalsMutation((values: NoteValues) => r.journals.addEntry(values));
}

export function useUpdateNote() {
  const r = useJournalsRepositories();
  return useJournalsMutation(({ id, patch }: { id: string; patch: NotePatch }) =>
    r.journals.updateEntry(id, patch),
  );
}

export function useRemoveNote() {
  const r = useJournalsRepositories();
  return useJournalsMutation((id: string) => r.journals.removeEntry(id));
}

export function useCreateDiaryEntry() {
  const r = useJournalsRepositories();
  return useDiaryMutation((entry: NewDiaryEntry) => r.diary.create(entry));
}

export function useRemoveDiaryEntry() {
  const r = useJournalsRepositories();
  return useDiaryMutation((id: string) => r.diary.softDelete(id));
}
