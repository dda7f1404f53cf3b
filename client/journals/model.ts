/**
 * Rows of the diary and the journals as the screens use them. Moods are 1–5 or null; lists of
 * words are stored as JSON text and read as an empty list when unreadable.
 */

export type Mood = 1 | 2 | 3 | 4 | 5;
export const moods: readonly Mood[] = [1, 2, 3, 4, 5];
export const moodEmoji: Record<Mood, string> = { 1: "😣", 2: "😕", 3: "😐", 4: "🙂", 5: "😄" };

/** The colours of the journals' 30-day strip, by mood. */
export const moodStripColours: Record<Mood, string> = {
  1: "#9fb3cc",
  2: "#7fa7d4",
  3: "#5f8fc4",
  4: "#3f78b4",
  5: "#2a5f9a",
};

export type DiaryOrigin = "manual" | "bot";

export interface DiaryEntry {
  id: string;
  date: string;
  text: string | null;
  mood: Mood | null;
  emotions: string[];
  tags: string[];
  origin: DiaryOrigin;
  originRef: string | null;
  createdAt: string;
}

export type JournalKind = "relationships" | "friends" | "travel" | "custom";
export const journalKinds: readonly JournalKind[] = [
  "relationships",
  "friends",
  "travel",
  "custom",
];

export interface Journal {
  id: string;
  kind: JournalKind;
  title: string;
  icon: string | null;
  hidden: boolean;
  sort: number;
}

export interface JournalNote {
  id: string;
  journalId: string;
  date: string;
  title: string | null;
  text: string;
  mood: Mood | null;
  about: string | null;
  tags: string[];
  createdAt: string;
}

/** The icons a journal may carry; a missing or unknown name shows "book". */
export const journalIconNames = [
  "heart",
  "users",
  "plane",
  "book",
  "star",
  "moon",
  "sun",
  "leaf",
  "brain",
  "sparkles",
  "palette",
  "music",
  "camera",
  "dumbbell",
  "briefcase",
] as const;
export type JournalIconName = (typeof journalIconNames)[number];

export const JOURNAL_TITLE_MAX = 40;

/** The tag the mood links add to days with a workout. */
export const WORKOUT_TAG = "тренировка";

export function readMood(value: unknown): Mood | null {
  return typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 5
    ? (value as Mood)
    : null;
}

/** A JSON list of strings; anything else, or any unreadable text, is an empty list. */
export function readWordList(value: unknown): string[] {
  if (typeof value !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed)
      ? parsed.filter((item): item is string => typeof item === "string")
      : [];
  } catch {
    return [];
  }
}

export function readJournalKind(value: unknown): JournalKind {
  return journalKinds.includes(value as JournalKind) ? (value as JournalKind) : "custom";
}
