import type { JournalNote } from "./model";

/**
 * Journal search ignores case in every alphabet the interface writes (Cyrillic, Polish, German),
 * which SQLite's LOWER does not; so it runs here, over the journal's notes already read.
 */
export function noteMatches(note: JournalNote, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  const fields = [note.title ?? "", note.text, note.about ?? "", ...note.tags];
  return fields.some((field) => field.toLowerCase().includes(needle));
}

export function filterNotes(notes: readonly JournalNote[], search: string): JournalNote[] {
  return search.trim() === "" ? [...notes] : notes.filter((note) => noteMatches(note, search));
}
