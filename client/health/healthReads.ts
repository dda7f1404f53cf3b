import type { DbAdapter } from "@data/adapter";
import { createActivityRepository } from "./activityRepository";
import { createBodyRepository } from "./bodyRepository";
import { systemClock } from "@data/tableRepository";

/**
 * What other domains read of health: the figures linked goals follow. Read-only, so a reader
 * never needs the health repository's writes.
 */
export interface HealthReads {
  /** The most recent weighing in kg, whatever its date; null without any. */
  latestWeightKg(): Promise<number | null>;
  /** The latest weighing in kg on or before `date`; null without any. */
  weightOnOrBefore(date: string): Promise<number | null>;
  /** Metres of live workouts of one type dated within the period, both ends included. */
  activityDistanceM(type: "run" | "walk" | "swim", from: string, to: string): Promise<number>;
}

export function createHealthReads(db: DbAdapter): HealthReads {
  const body = createBodyRepository(db, systemClock);
  const activity = createActivityRepository(db, body, systemClock);
  return {
    latestWeightKg: async () => (await body.latestWeight())?.kg ?? null,
    weightOnOrBefore: (date) => body.weightOn(date),
    activityDistanceM: (type, from, to) => activity.distanceSum(type, from, to),
  };
}

/** The days with a workout, which the diary's mood links count as a tag. */
export interface WorkoutDayReads {
  /** Distinct dates with live workouts within [from, to], in order. */
  activityDates(from: string, to: string): Promise<string[]>;
}

export function createWorkoutDayReads(db: DbAdapter): WorkoutDayReads {
  const activity = createActivityRepository(db, createBodyRepository(db, systemClock), systemClock);
  return { activityDates: (from, to) => activity.activityDates(from, to) };
}
