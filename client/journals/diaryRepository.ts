import type { DbAdapter, Row } from "@data/adapter";
import { createTableRepository, type RepositoryClock, systemClock } from "@data/tableRepository";
import { type DiaryEntry, type Mood, readMood, readWordList } from "./model";

/**
 * The mood diary on `diary_entries`. Entries are created and soft-deleted, never edited; one
 * chat-bot item gives at most one entry, even after that entry was deleted.
 */

export interface NewDiaryEntry {
  date: string;
  text: string | null;
  mood: Mood | null;
  emotions: readonly string[];
  tags: readonly string[];
}

/** One day of the diary: the mean of its moods (not rounded; null without any) and its tags. */
export interface DiaryDay {
  date: string;
  mood: number | null;
  tags: string[];
}

export interface MoodPoint {
  date: string;
  mood: number;
}

export interface DiaryRepository {
  create(entry: NewDiaryEntry): Promise<DiaryEntry>;
  /** The most recently created live entries. */
  list(limit: number): Promise<DiaryEntry[]>;
  softDelete(id: string): Promise<void>;
  /** False when the item already gave an entry (deleted ones count). */
  addFromBot(itemId: string, date: string, mood: Mood, text?: string | null): Promise<boolean>;
  daysBetween(from: string, to: string): Promise<DiaryDay[]>;
  /** The mean mood per day with a mood, rounded to one decimal, by date. */
  moodSeries(from: string, to: string): Promise<MoodPoint[]>;
}

export const DIARY_LIST_LIMIT = 200;

export function diaryEntryFromRow(row: Row): DiaryEntry {
  return {
    id: String(row.id),
    date: String(row.date),
    text: typeof row.text === "string" ? row.text : null,
    mood: readMood(row.mood),
    emotions: readWordList(row.emotions),
    tags: readWordList(row.tags),
    origin: row.origin === "bot" ? "bot" : "manual",
    originRef: typeof row.origin_ref === "string" ? row.origin_ref : null,
    createdAt: String(row.created_at),
  };
}

export function createDiaryRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): DiaryRepository {
  const table = createTableRepository(
    db,
    {
      table: "diary_entries",
      columns: ["date", "text", "mood", "emotions", "tags", "origin", "origin_ref"],
      orderBy: "created_at DESC",
      fromRow: diaryEntryFromRow,
    },
    clock,
  );

  return {
    create: (entry) =>
      table.create({
        date: entry.date,
        text: entry.text,
        mood: entry.mood,
        emotions: [...entry.emotions],
        tags: [...entry.tags],
        origin: "manual",
      }),
    list: (limit) => table.list({ limit }),
    softDelete: (id) => table.softDelete(id),
    async addFromBot(itemId, date, mood, text) {
      const known = await db.query("SELECT 1 FROM diary_entries WHERE origin_ref = ? LIMIT 1", [
        itemId,
      ]);
      if (known.length > 0) return false;
      await table.create({
        date,
        text: text ?? null,
        mood,
        emotions: [],
        tags: [],
        origin: "bot",
        origin_ref: itemId,
      });
      return true;
    },
    async daysBetween(from, to) {
      const rows = await db.query(
        `SELECT date, mood, tags FROM diary_entries
          WHERE deleted_at IS NULL AND date >= ? AND date <= ? ORDER BY date`,
        [from, to],
      );
      return groupDays(rows);
    },
    async moodSeries(from, to) {
      const rows = await db.query<{ date: unknown; mood: unknown }>(
        `SELECT date, ROUND(AVG(mood), 1) AS mood FROM diary_entries
          WHERE deleted_at IS NULL AND mood IS NOT NULL AND date >= ? AND date <= ?
          GROUP BY date ORDER BY date`,
        [from, to],
      );
      return rows.map((row) => ({ date: String(row.date), mood: Number(row.mood) }));
    },
  };
}

function groupDays(rows: readonly Row[]): DiaryDay[] {
  const days: { date: string; moods: number[]; tags: Set<string> }[] = [];
  for (const row of rows) {
    const date = String(row.date);
    let day = days.at(-1);
    if (day?.date !== date) {
      day = { date, moods: [], tags: new Set() };
      days.push(day);
    }
    const mood = readMood(row.mood);
    if (mood !== null) day.moods.push(mood);
    for (const tag of readWordList(row.tags)) day.tags.add(tag);
  }
  return days.map(({ date, moods, tags }) => ({
    date,
    mood: moods.length > 0 ? moods.reduce((sum, m) => sum + m, 0) / moods.length : null,
    tags: [...tags],
  }));
}
