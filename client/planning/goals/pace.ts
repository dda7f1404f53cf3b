import { daysBetween, utcDayOf } from "@data/days";
import type { Goal } from "./model";
import { clampPercent, roundHalfUp } from "@data/numbers";

export type PaceVerdict = "behind" | "on_track" | "ahead";

export interface Pace {
  verdict: PaceVerdict;
  /** Rounded difference between the progress and the expected share, in percentage points. */
  diff: number;
  /** Rounded share of the goal's time that has passed by today. */
  expected: number;
}

/** Differences up to this many points either way still count as on track. */
export const PACE_THRESHOLD = 5;

/** How the progress of an active, dated goal compares with the share of its time already spent. */
export function computePace(
  goal: Pick<Goal, "status" | "due_date" | "created_at">,
  progress: number,
  today: string,
): Pace | null {
  if (goal.status !== "active" || !goal.due_date) return null;
  const start = utcDayOf(goal.created_at);
  const span = daysBetween(start, goal.due_date);
  if (!(span > 0)) return null;
  const expected = clampPercent((daysBetween(start, today) / span) * 100);
  const diff = roundHalfUp(progress - expected);
  const verdict: PaceVerdict =
    diff > PACE_THRESHOLD ? "ahead" : diff < -PACE_THRESHOLD ? "behind" : "on_track";
  return { verdict, diff, expected: roundHalfUp(expected) };
}

export interface PaceLine {
  key: "goals.pace.behind" | "goals.pace.ahead" | "goals.pace.onTrack";
  params: { pct?: number };
  tone: "danger" | "success" | "primary";
  trend: "down" | "up";
  hint: { key: "goals.pace.hint"; params: { expected: number } };
  /** Only the full line (goal panel) appends the expected share. */
  expectedSuffix: { key: "goals.pace.expected"; params: { pct: number } } | null;
}

/** The catalogue keys, parameters and look of a pace verdict; `full` adds the expected share. */
export function paceLine(pace: Pace, full: boolean): PaceLine {
  const common: Pick<PaceLine, "hint" | "expectedSuffix"> = {
    hint: { key: "goals.pace.hint", params: { expected: pace.expected } },
    expectedSuffix: full ? { key: "goals.pace.expected", params: { pct: pace.expected } } : null,
  };
  switch (pace.verdict) {
    case "behind":
      return {
        key: "goals.pace.behind",
        params: { pct: -pace.diff },
        tone: "danger",
        trend: "down",
        ...common,
      };
    case "ahead":
      return {
        key: "goals.pace.ahead",
        params: { pct: pace.diff },
        tone: "success",
        trend: "up",
        ...common,
      };
    case "on_track":
      return { key: "goals.pace.onTrack", params: {}, tone: "primary", trend: "up", ...common };
  }
}
