// Loaded into the host's page by diary.mjs and search.mjs: the real repositories and rules over
// the real bridge.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { addDays } from "@data/days";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { createJournalsRepositories } from "@journals/journalsRepositories";
import { moodLinks, MOOD_LINK_DAYS } from "@journals/moodLinks";
import type { JournalNote } from "@journals/model";
import { filterNotes } from "@journals/search";

const db = createDbAdapter(invoke);
const repositories = createJournalsRepositories(db, createSettingsRepository(db));

/** From the start of the mood links' two queries to the finished observations. */
async function observations(today: string) {
  const start = performance.now();
  const from = addDays(today, -(MOOD_LINK_DAYS - 1));
  const [days, workouts] = await Promise.all([
    repositories.diary.daysBetween(from, today),
    repositories.workouts.activityDates(from, today),
  ]);
  const read = performance.now();
  const links = moodLinks(days, workouts);
  const done = performance.now();
  return { reads: read - start, rule: done - read, total: done - start, links: links.length, days: days.length };
}

let notes: JournalNote[] = [];

/** Reads every note of one journal once, as the journal page does. */
async function loadJournal(journalId: string) {
  const start = performance.now();
  notes = await repositories.journals.listEntries(journalId);
  return { ms: performance.now() - start, notes: notes.length };
}

/** One keystroke's filtering over the notes already read. */
function searchNotes(search: string) {
  const start = performance.now();
  const found = filterNotes(notes, search).length;
  return { ms: performance.now() - start, found };
}

Object.assign(window, {
  __journalsBench: { observations, loadJournal, searchNotes },
});
