import type { DbAdapter, Row } from "@data/adapter";
import { createTableRepository, type RepositoryClock, systemClock } from "@data/tableRepository";

/**
 * The answers of the weekly review on `weekly_reviews`. Invariant: the application keeps at most
 * one live review per week by always updating the first live one it finds.
 */

export interface WeeklyReview {
  id: string;
  week_start: string;
  wins: string | null;
  lessons: string | null;
  focus: string | null;
  created_at: string;
  updated_at: string;
}

export interface WeeklyAnswers {
  wins: string | null;
  lessons: string | null;
  focus: string | null;
}

export interface WeeklyReviewsRepository {
  /** The first live review of the week starting on `monday`, or null. */
  forWeek(monday: string): Promise<WeeklyReview | null>;
  /** Updates the week's review when it exists, else creates it. */
  save(monday: string, answers: WeeklyAnswers): Promise<WeeklyReview>;
}

const text = (value: unknown) => (typeof value === "string" ? value : null);

function reviewFromRow(row: Row): WeeklyReview {
  return {
    id: String(row.id),
    week_start: String(row.week_start),
    wins: text(row.wins),
    lessons: text(row.lessons),
    focus: text(row.focus),
    created_at: String(row.created_at),
    updated_at: String(row.updated_at),
  };
}

/** Trimmed answers, blank ones as null. */
export function cleanAnswers(answers: WeeklyAnswers): WeeklyAnswers {
  const clean = (value: string | null) => (value?.trim() ? value.trim() : null);
  return {
    wins: clean(answers.wins),
    lessons: clean(answers.lessons),
    focus: clean(answers.focus),
  };
}

export function createWeeklyReviewsRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): WeeklyReviewsRepository {
  const reviews = createTableRepository(
    db,
    {
      table: "weekly_reviews",
      columns: ["week_start", "wins", "lessons", "focus"],
      orderBy: "week_start DESC",
      fromRow: reviewFromRow,
    },
    clock,
  );
  async function forWeek(monday: string) {
    const [first] = await reviews.list({ where: { week_start: monday }, limit: 1 });
    return first ?? null;
  }
  return {
    forWeek,
    async save(monday, answers) {
      const values = cleanAnswers(answers);
      const existing = await forWeek(monday);
      if (existing) return reviews.update(existing.id, { ...values });
      return reviews.create({ week_start: monday, ...values });
    },
  };
}
