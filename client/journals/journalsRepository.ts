import type { DbAdapter, Row } from "@data/adapter";
import { readFlag } from "@data/sqlValues";
import { createTableRepository, type RepositoryClock, systemClock } from "@data/tableRepository";
import {
  type Journal,
  type JournalNote,
  type Mood,
  readJournalKind,
  readMood,
  readWordList,
} from "./model";
import { noteMatches } from "./search";

/**
 * Journals and their notes. Built-in journals (fixed ids from the migration) are only ever
 * hidden or shown; a custom journal is deleted together with all its notes.
 */

export interface NoteValues {
  journalId: string;
  date: string;
  title: string | null;
  text: string;
  mood: Mood | null;
  about: string | null;
  tags: readonly string[];
}

export type NotePatch = Partial<Omit<NoteValues, "journalId">>;

export interface JournalsRepository {
  list(includeHidden?: boolean): Promise<Journal[]>;
  createCustom(title: string, icon: string): Promise<Journal>;
  setHidden(id: string, hidden: boolean): Promise<void>;
  /** Leaves built-in journals alone. */
  removeCustom(id: string): Promise<void>;
  /** The journal's live notes, newest date first; a non-blank search keeps the matching ones. */
  listEntries(journalId: string, search?: string): Promise<JournalNote[]>;
  addEntry(values: NoteValues): Promise<JournalNote>;
  updateEntry(id: string, patch: NotePatch): Promise<JournalNote>;
  removeEntry(id: string): Promise<void>;
}

function journalFromRow(row: Row): Journal {
  return {
    id: String(row.id),
    kind: readJournalKind(row.kind),
    title: String(row.title ?? ""),
    icon: typeof row.icon === "string" ? row.icon : null,
    hidden: readFlag(row.hidden),
    sort: Number(row.sort ?? 0),
  };
}

export function noteFromRow(row: Row): JournalNote {
  return {
    id: String(row.id),
    journalId: String(row.journal_id),
    date: String(row.date),
    title: typeof row.title === "string" ? row.title : null,
    text: typeof row.text === "string" ? row.text : "",
    mood: readMood(row.mood),
    about: typeof row.about === "string" ? row.about : null,
    tags: readWordList(row.tags),
    createdAt: String(row.created_at),
  };
}

export function createJournalsRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): JournalsRepository {
  const journals = createTableRepository(
    db,
    {
      table: "journals",
      columns: ["kind", "title", "icon", "hidden", "sort"],
      orderBy: "sort ASC",
      fromRow: journalFromRow,
    },
    clock,
  );
  const notes = createTableRepository(
    db,
    {
      table: "journal_notes",
      columns: ["journal_id", "date", "title", "text", "mood", "about", "tags"],
      orderBy: "date DESC",
      fromRow: noteFromRow,
    },
    clock,
  );

  return {
    async list(includeHidden = true) {
      const all = await journals.list();
      return includeHidden ? all : all.filter((journal) => !journal.hidden);
    },
    async createCustom(title, icon) {
      const rows = await db.query<{ top: unknown }>(
        "SELECT MAX(sort) AS top FROM journals WHERE deleted_at IS NULL",
      );
      const top = typeof rows[0]?.top === "number" ? rows[0].top : 0;
      return journals.create({
        kind: "custom",
        title: title.trim(),
        icon,
        hidden: false,
        sort: Math.max(top, 0) + 1,
      });
    },
    async setHidden(id, hidden) {
      await journals.update(id, { hidden });
    },
    async removeCustom(id) {
      const journal = await journals.get(id);
      if (journal?.kind !== "custom") return;
      const timestamp = clock.now();
      await db.execute(
        `UPDATE journal_notes SET deleted_at = ?, updated_at = ?
          WHERE journal_id = ? AND deleted_at IS NULL`,
        [timestamp, timestamp, id],
      );
      await journals.softDelete(id);
    },
    async listEntries(journalId, search = "") {
      const all = await notes.list({ where: { journal_id: journalId } });
      return search.trim() === "" ? all : all.filter((note) => noteMatches(note, search));
    },
    addEntry: (values) =>
      notes.create({
        journal_id: values.journalId,
        date: values.date,
        title: values.title,
        text: values.text,
        mood: values.mood,
        about: values.about,
        tags: [...values.tags],
      }),
    updateEntry(id, patch) {
      const values: Record<string, unknown> = {};
      for (const key of ["date", "title", "text", "mood", "about"] as const) {
        if (patch[key] !== undefined) values[key] = patch[key];
      }
      if (patch.tags !== undefined) values.tags = [...patch.tags];
      return notes.update(id, values);
    },
    removeEntry: (id) => notes.softDelete(id),
  };
}
