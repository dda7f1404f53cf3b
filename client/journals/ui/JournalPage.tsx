import { useParams } from "@tanstack/react-router";
import { MessageCircle, NotebookPen, Pencil, Trash2 } from "lucide-react";
import { memo, useCallback, useDeferredValue, useMemo, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate, formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Dialog } from "@shell/ui/Dialog";
import { EmptyState } from "@shell/ui/EmptyState";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { Field } from "@shell/ui/Field";
import { PageHeader } from "@shell/ui/PageHeader";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { discussSubject } from "../chat/chatRules";
import { moodStrip } from "../entryLists";
import type { NoteValues } from "../journalsRepository";
import { type Journal, type JournalNote, moodStripColours } from "../model";
import { filterNotes } from "../search";
import { streak } from "../streak";
import { useAddNote, useRemoveNote, useUpdateNote } from "../useJournalMutations";
import { useJournalNotes, useJournals, useToday } from "../useJournalQueries";
import { journalIcon } from "./journalIcons";
import { journalTitle } from "./journalTitle";
import { MoodMark, moodLabel } from "./MoodPicker";
import { Conversation, type ConversationDraft } from "./Conversation";
import { CrisisDialog } from "./CrisisDialog";
import { NoteForm } from "./NoteForm";
import styles from "./Journals.module.css";

/** One journal's page; the journal is looked up among all of them, hidden ones included. */
export function JournalPage() {
  const { journalId } = useParams({ strict: false }) as { journalId?: string };
  const journals = useJournals();
  const journal = journals.data?.find((candidate) => candidate.id === journalId);
  // An unknown id shows nothing.
  if (!journal) return null;
  return <JournalView key={journal.id} journal={journal} />;
}

function JournalView({ journal }: { journal: Journal }) {
  const today = useToday();
  const notes = useJournalNotes(journal.id);
  const add = useAddNote();
  const toast = useToast();
  const remove = useRemoveNote();
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<JournalNote | null>(null);
  const [draft, setDraft] = useState<ConversationDraft | null>(null);
  const [crisisOpen, setCrisisOpen] = useState(false);
  const openCrisis = useCallback(() => setCrisisOpen(true), []);
  const discuss = useCallback(
    (note: JournalNote) =>
      setDraft((previous) => ({
        text: t("journals.discussDraft", { text: discussSubject(note.title, note.text) }),
        seq: (previous?.seq ?? 0) + 1,
      })),
    [],
  );
  const deferredSearch = useDeferredValue(search);
  const all = useMemo(() => notes.data ?? [], [notes.data]);
  const shown = useMemo(() => filterNotes(all, deferredSearch), [all, deferredSearch]);
  const days = useMemo(() => moodStrip(all, today), [all, today]);
  const streakDays = useMemo(
    () =>
      streak(
        all.map((note) => note.date),
        today,
      ),
    [all, today],
  );
  const Icon = journalIcon(journal.icon);
  const title = journalTitle(journal);

  const { mutateAsync: removeAsync } = remove;
  const removeNote = useCallback(
    (note: JournalNote) =>
      void removeAsync(note.id).then(
        () => toast.success(t("journals.deleted")),
        ignoreShownFailure,
      ),
    [removeAsync, toast],
  );

  const save = (values: NoteValues) =>
    add.mutateAsync(values).then(() => toast.success(t("journals.saved")), ignoreShownFailure);

  return (
    <div className={styles.page}>
      <PageHeader
        title={
          <span className={styles.heading}>
            <Icon className={styles.headingIcon} aria-hidden="true" />
            {title}
          </span>
        }
      />
      <div className={styles.columns}>
        <div className={styles.stack}>
          <SectionCard title={t("journals.new")}>
            <NoteForm journal={journal} today={today} busy={add.isPending} onSave={save} />
          </SectionCard>
          <SectionCard title={t("journals.moodMonth")}>
            <p className={styles.row}>
              <span>{t("journals.count", { n: all.length })}</span>
              <span>{t("journals.streak", { n: streakDays })}</span>
            </p>
            <div className={styles.strip} role="list" aria-label={t("journals.moodMonth")}>
              {days.map((day) => {
                const label = `${formatDate(day.date, "dayMonth")}${day.mood ? `: ${moodLabel(day.mood)}` : ""}`;
                return (
                  <span
                    key={day.date}
                    role="listitem"
                    className={styles.stripDay}
                    title={label}
                    aria-label={label}
                    style={day.mood ? { background: moodStripColours[day.mood] } : undefined}
                  />
                );
              })}
            </div>
          </SectionCard>
          <Field label={t("journals.search")}>
            {(control) => (
              <TextInput
                {...control}
                type="search"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
            )}
          </Field>
          {notes.isError ? <ReadFailure error={notes.error} onRetry={notes.refetch} /> : null}
          {notes.isSuccess && shown.length === 0 ? (
            <EmptyState
              icon={<NotebookPen aria-hidden="true" />}
              title={t("journals.empty")}
              text={t("journals.emptyText")}
            />
          ) : (
            <ul className={styles.list} aria-label={title}>
              {shown.map((note) => (
                <NoteItem
                  key={note.id}
                  note={note}
                  onTag={setSearch}
                  onEdit={setEditing}
                  onRemove={removeNote}
                  onDiscuss={discuss}
                />
              ))}
            </ul>
          )}
          {editing ? (
            <EditNoteDialog note={editing} journal={journal} onClose={() => setEditing(null)} />
          ) : null}
        </div>
        <aside className={styles.aside} aria-label={t("journals.chatTitle")}>
          <Conversation
            journal={{ id: journal.id, kind: journal.kind, title }}
            draft={draft}
            onCrisis={openCrisis}
          />
          <CrisisDialog open={crisisOpen} onClose={() => setCrisisOpen(false)} />
        </aside>
      </div>
    </div>
  );
}

interface NoteItemProps {
  note: JournalNote;
  onTag: (tag: string) => void;
  onEdit: (note: JournalNote) => void;
  onRemove: (note: JournalNote) => void;
  onDiscuss: (note: JournalNote) => void;
}

// Memoised: a keystroke in the search field keeps most notes as they were, and they stay drawn.
const NoteItem = memo(function NoteItem({
  note,
  onTag,
  onEdit,
  onRemove,
  onDiscuss,
}: NoteItemProps) {
  const when = `${formatWeekday(note.date)}, ${formatDate(note.date, "dayMonth")}`;
  return (
    <li className={styles.note}>
      <div className={styles.noteHead}>
        <MoodMark mood={note.mood} />
        <span className={styles.muted}>
          {when}
          {note.about ? ` · ${note.about}` : ""}
        </span>
        <span className={styles.row}>
          <Button size="small" variant="ghost" onClick={() => onDiscuss(note)}>
            <MessageCircle aria-hidden="true" size={16} />
            {t("journals.discuss")}
          </Button>
          <Button
            size="icon"
            variant="ghost"
            aria-label={t("journals.edit")}
            title={t("journals.edit")}
            onClick={() => onEdit(note)}
          >
            <Pencil aria-hidden="true" size={16} />
          </Button>
          <Button
            size="icon"
            variant="ghost"
            aria-label={t("common.delete")}
            title={t("common.delete")}
            onClick={() => onRemove(note)}
          >
            <Trash2 aria-hidden="true" size={16} />
          </Button>
        </span>
      </div>
      {note.title ? <p className={styles.noteTitle}>{note.title}</p> : null}
      {note.text ? <p className={styles.noteText}>{note.text}</p> : null}
      {note.tags.length > 0 ? (
        <div className={styles.row}>
          {note.tags.map((tag) => (
            <button key={tag} type="button" className={styles.chip} onClick={() => onTag(tag)}>
              {`#${tag}`}
            </button>
          ))}
        </div>
      ) : null}
    </li>
  );
});

function EditNoteDialog({
  note,
  journal,
  onClose,
}: {
  note: JournalNote;
  journal: Journal;
  onClose: () => void;
}) {
  const update = useUpdateNote();
  const toast = useToast();
  return (
    <Dialog open onClose={onClose} title={t("journals.edit")}>
      <NoteForm
        journal={journal}
        today={note.date}
        note={note}
        busy={update.isPending}
        onSave={({ journalId: _journal, ...patch }) =>
          update.mutateAsync({ id: note.id, patch }).then(() => {
            toast.success(t("journals.saved"));
            onClose();
          }, ignoreShownFailure)
        }
      />
    </Dialog>
  );
}
