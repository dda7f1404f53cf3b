import { addDays, daysBetween } from "@data/days";
import type { Dose, Med } from "./medicalModel";

/** Which doses of the pillbox fall on which day. */

const intakeTime = /^(\d{1,2})[:.](\d{2})$/;

/** "8:00, 20.30; 08:00 25:00" → ["08:00", "20:30"]: valid times, distinct and sorted. */
export function parseIntakeTimes(text: string): string[] {
  const times = new Set<string>();
  for (const piece of text.split(/[\s,;]+/)) {
    const match = intakeTime.exec(piece);
    if (!match) continue;
    const hour = Number(match[1]);
    const minute = Number(match[2]);
    if (hour > 23 || minute > 59) continue;
    times.add(`${String(hour).padStart(2, "0")}:${match[2]}`);
  }
  return [...times].sort();
}

type Schedule = Pick<Med, "every_days" | "start_date" | "end_date">;

export function isDoseDay(med: Schedule, date: string): boolean {
  if (date < med.start_date) return false;
  if (med.end_date !== null && date > med.end_date) return false;
  if (med.every_days <= 1) return true;
  return daysBetween(med.start_date, date) % med.every_days === 0;
}

/** Every dose of the day, by time and then by medication name. */
export function dosesOn(meds: readonly Med[], date: string): Dose[] {
  const doses: Dose[] = [];
  for (const med of meds) {
    if (!isDoseDay(med, date)) continue;
    for (const time of med.times) doses.push({ med, date, time });
  }
  return doses.sort((a, b) =>
    a.time !== b.time ? (a.time < b.time ? -1 : 1) : a.med.name.localeCompare(b.med.name),
  );
}

/** The doses of `days` consecutive days from `start`. */
export function dosesFrom(meds: readonly Med[], start: string, days: number): Dose[] {
  const doses: Dose[] = [];
  for (let i = 0; i < days; i++) doses.push(...dosesOn(meds, addDays(start, i)));
  return doses;
}
