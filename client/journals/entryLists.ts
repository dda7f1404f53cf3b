import { addDays } from "@data/days";
import type { DiaryEntry, JournalNote, Mood } from "./model";

export interface DiaryGroup {
  date: string;
  entries: DiaryEntry[];
}

/**
 * The diary list: entries arrive newest created first; groups by date, newest date first, and
 * keeps creation order (newest first) inside a group.
 */
export function groupDiaryEntries(entries: readonly DiaryEntry[]): DiaryGroup[] {
  const byDate = new Map<string, DiaryEntry[]>();
  for (const entry of entries) {
    const group = byDate.get(entry.date);
    if (group) group.push(entry);
    else byDate.set(entry.date, [entry]);
  }
  return [...byDate.entries()]
    .sort(([a], [b]) => (a < b ? 1 : a > b ? -1 : 0))
    .map(([date, group]) => ({ date, entries: group }));
}

export interface StripDay {
  date: string;
  mood: Mood | null;
}

/**
 * The journal's 30 days ending today, oldest first; a day takes the mood of the first note of
 * that date in the list (dates descending) that has one.
 */
export function moodStrip(notes: readonly JournalNote[], today: string, length = 30): StripDay[] {
  const moodOf = new Map<string, Mood>();
  for (const note of notes) {
    if (note.mood !== null && !moodOf.has(note.date)) moodOf.set(note.date, note.mood);
  }
  return Array.from({ length }, (_, index) => {
    const date = addDays(today, index - (length - 1));
    return { date, mood: moodOf.get(date) ?? null };
  });
}
