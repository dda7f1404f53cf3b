import { addDays, isCalendarDate, isoWeekday } from "@data/days";
import type { TaskPriority } from "./model";

/**
 * The quick-entry parser: one line of free text becomes a title, a due date, a time and a
 * priority.
 *
 * Invariants:
 * - The steps run in a fixed order on the text with one space added at each end; each takes
 *   the first match only and replaces it with a space. A later step that finds a date overrides
 *   the date of an earlier one; the weekday step runs only when no date was found.
 * - Russian words are understood whatever the interface language; the digits, "!" and the time
 *   format work in every language. The words of the active interface language (English, Polish,
 *   German) are understood beside the Russian ones, in the same steps.
 * - A written date that does not exist (31.02, 12.13) is not a date: it stays in the title.
 */

export interface ParsedEntry {
  title: string;
  due_date: string | null;
  due_time: string | null;
  priority: TaskPriority;
}

export type EntryLanguage = "ru" | "en" | "pl" | "de";

interface DayWords {
  today: readonly string[];
  dayAfterTomorrow: readonly string[];
  tomorrow: readonly string[];
  /** ISO weekday (1 Monday … 7 Sunday) → the words that name it. */
  weekdays: Readonly<Record<number, readonly string[]>>;
  /** Words that stand before a weekday ("в пятницу", "on Friday") and go with it. */
  weekdayPrepositions: readonly string[];
  /** The word that may stand before a time ("в 15:00", "at 15:00") and goes with it. */
  timePreposition: string;
}

const RUSSIAN: DayWords = {
  today: ["сегодня"],
  dayAfterTomorrow: ["послезавтра"],
  tomorrow: ["завтра"],
  weekdays: {
    1: ["понедельник", "пн"],
    2: ["вторник", "вт"],
    3: ["среду", "среда", "ср"],
    4: ["четверг", "чт"],
    5: ["пятницу", "пятница", "пт"],
    6: ["субботу", "суббота", "сб"],
    7: ["воскресенье", "вс"],
  },
  weekdayPrepositions: ["в", "во"],
  timePreposition: "в",
};

// Short forms that are also everyday words ("sun", "sat"; German "so", "do") are left out, so
// that an ordinary title never gains a date by accident.
const OTHER_LANGUAGES: Readonly<Record<Exclude<EntryLanguage, "ru">, DayWords>> = {
  en: {
    today: ["today"],
    dayAfterTomorrow: ["the day after tomorrow", "day after tomorrow"],
    tomorrow: ["tomorrow"],
    weekdays: {
      1: ["monday", "mon"],
      2: ["tuesday", "tue", "tues"],
      3: ["wednesday", "wed"],
      4: ["thursday", "thu", "thurs"],
      5: ["friday", "fri"],
      6: ["saturday"],
      7: ["sunday"],
    },
    weekdayPrepositions: ["on"],
    timePreposition: "at",
  },
  pl: {
    today: ["dzisiaj", "dziś"],
    dayAfterTomorrow: ["pojutrze"],
    tomorrow: ["jutro"],
    weekdays: {
      1: ["poniedziałek", "pon"],
      2: ["wtorek", "wt"],
      3: ["środę", "środa", "śr"],
      4: ["czwartek", "czw"],
      5: ["piątek", "pt"],
      6: ["sobotę", "sobota", "sob"],
      7: ["niedzielę", "niedziela", "niedz", "nd"],
    },
    weekdayPrepositions: ["w", "we"],
    timePreposition: "o",
  },
  de: {
    today: ["heute"],
    dayAfterTomorrow: ["übermorgen"],
    tomorrow: ["morgen"],
    weekdays: {
      1: ["montag"],
      2: ["dienstag"],
      3: ["mittwoch"],
      4: ["donnerstag"],
      5: ["freitag"],
      6: ["samstag", "sonnabend"],
      7: ["sonntag"],
    },
    weekdayPrepositions: ["am"],
    timePreposition: "um",
  },
};

const PRIORITY = / (!{1,3})([1-3])?(?=\s)/u;
const timePattern = (prepositions: readonly string[]) =>
  new RegExp(` (?:(?:${prepositions.join("|")}) )?([01]?\\d|2[0-3]):([0-5]\\d)(?=\\s)`, "iu");
const DATE = / (\d{1,2})\.(\d{1,2})(?:\.(\d{4}))?(?=\s)/u;

const escape = (word: string) => word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/ /g, "\\s+");

/** A whole word (or phrase) out of `words`, case-insensitive. */
function wholeWords(words: readonly string[]): RegExp {
  // Longer alternatives first, so "the day after tomorrow" wins over "day after tomorrow".
  const sorted = [...words].sort((a, b) => b.length - a.length).map(escape);
  return new RegExp(`(?<![\\p{L}\\p{N}_])(?:${sorted.join("|")})(?![\\p{L}\\p{N}_])`, "iu");
}

interface Vocabulary {
  time: RegExp;
  today: RegExp;
  dayAfterTomorrow: RegExp;
  tomorrow: RegExp;
  weekdayOf: ReadonlyMap<string, { weekday: number; prepositions: readonly string[] }>;
}

function buildVocabulary(language: EntryLanguage): Vocabulary {
  const sets = language === "ru" ? [RUSSIAN] : [RUSSIAN, OTHER_LANGUAGES[language]];
  const weekdayOf = new Map<string, { weekday: number; prepositions: readonly string[] }>();
  for (const set of sets) {
    for (const [weekday, words] of Object.entries(set.weekdays)) {
      for (const word of words) {
        weekdayOf.set(word, { weekday: Number(weekday), prepositions: set.weekdayPrepositions });
      }
    }
  }
  return {
    time: timePattern(sets.map((set) => set.timePreposition)),
    today: wholeWords(sets.flatMap((set) => set.today)),
    dayAfterTomorrow: wholeWords(sets.flatMap((set) => set.dayAfterTomorrow)),
    tomorrow: wholeWords(sets.flatMap((set) => set.tomorrow)),
    weekdayOf,
  };
}

const vocabularies = new Map<EntryLanguage, Vocabulary>();

function vocabularyOf(language: EntryLanguage): Vocabulary {
  let vocabulary = vocabularies.get(language);
  if (!vocabulary) {
    vocabulary = buildVocabulary(language);
    vocabularies.set(language, vocabulary);
  }
  return vocabulary;
}

/** Replaces the first match of `pattern` with a space; null when there is none. */
function cut(text: string, pattern: RegExp): { rest: string; match: RegExpExecArray } | null {
  const match = pattern.exec(text);
  if (!match) return null;
  return {
    rest: `${text.slice(0, match.index)} ${text.slice(match.index + match[0].length)}`,
    match,
  };
}

const pad2 = (value: number) => String(value).padStart(2, "0");

/** The day a written day and month (and maybe year) name, seen from `today`; null if none. */
function writtenDate(day: number, month: number, year: string | undefined, today: string) {
  const text = (y: number) => `${String(y).padStart(4, "0")}-${pad2(month)}-${pad2(day)}`;
  if (year !== undefined) {
    const date = text(Number(year));
    return isCalendarDate(date) ? date : null;
  }
  const thisYear = Number(today.slice(0, 4));
  const date = text(thisYear);
  if (isCalendarDate(date) && date >= today) return date;
  // Passed this year (or 29 February of a common year): the next one.
  const next = text(thisYear + 1);
  return isCalendarDate(next) ? next : null;
}

/** The next `weekday` strictly after `today`: a week later when today is that weekday. */
export function nextWeekday(today: string, weekday: number): string {
  const ahead = (weekday - isoWeekday(today) + 7) % 7;
  return addDays(today, ahead === 0 ? 7 : ahead);
}

/** Reads a line of quick entry against the reference day `today` (YYYY-MM-DD). */
export function parseQuickEntry(
  input: string,
  today: string,
  language: EntryLanguage = "ru",
): ParsedEntry {
  const words = vocabularyOf(language);
  let text = ` ${input} `;
  let priority: TaskPriority = 0;
  let dueDate: string | null = null;
  let dueTime: string | null = null;

  const priorityCut = cut(text, PRIORITY);
  if (priorityCut) {
    text = priorityCut.rest;
    const [, marks = "", digit] = priorityCut.match;
    priority = (digit ? Number(digit) : Math.min(marks.length + 1, 3)) as TaskPriority;
  }

  const timeCut = cut(text, words.time);
  if (timeCut) {
    text = timeCut.rest;
    dueTime = `${pad2(Number(timeCut.match[1]))}:${timeCut.match[2]}`;
  }

  const relativeDays: [RegExp, number][] = [
    [words.today, 0],
    [words.dayAfterTomorrow, 2],
    [words.tomorrow, 1],
  ];
  for (const [pattern, days] of relativeDays) {
    const found = cut(text, pattern);
    if (found) {
      text = found.rest;
      dueDate = addDays(today, days);
    }
  }

  const dateMatch = DATE.exec(text);
  if (dateMatch) {
    const date = writtenDate(Number(dateMatch[1]), Number(dateMatch[2]), dateMatch[3], today);
    if (date !== null) {
      text = cut(text, DATE)?.rest ?? text;
      dueDate = date;
    }
  }

  if (dueDate === null) {
    const parts = text.split(/\s+/u).filter((part) => part !== "");
    const lower = parts.map((part) => part.toLowerCase());
    const index = lower.findIndex((word) => words.weekdayOf.has(word));
    const found = words.weekdayOf.get(lower[index] ?? "");
    if (found) {
      dueDate = nextWeekday(today, found.weekday);
      const before = lower[index - 1];
      const from = before !== undefined && found.prepositions.includes(before) ? index - 1 : index;
      parts.splice(from, index - from + 1);
      text = parts.join(" ");
    }
  }

  if (dueTime !== null && dueDate === null) dueDate = today;

  const rest = text.replace(/\s+/gu, " ").trim();
  const title = rest === "" ? "" : rest.charAt(0).toUpperCase() + rest.slice(1);
  return { title, due_date: dueDate, due_time: dueTime, priority };
}
