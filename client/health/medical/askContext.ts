import { addDays } from "@data/days";
import type { LabRow, Med } from "./medicalModel";

/** What a health question carries about the person: medications and recent lab results. */

export interface AskContext {
  meds: { name: string; dose: string | null }[];
  labs: {
    date: string;
    indicator: string;
    value: string;
    unit: string | null;
    ref: string | null;
  }[];
}

const refText = (row: LabRow): string | null =>
  row.ref_low === null && row.ref_high === null
    ? null
    : `${row.ref_low ?? ""}–${row.ref_high ?? ""}`;

/** Current medications (at most 30) and lab rows of the last 183 days, newest first (at most 60). */
export function askContext(
  meds: readonly Med[],
  labs: readonly LabRow[],
  today: string,
): AskContext {
  const since = addDays(today, -183);
  return {
    meds: meds
      .filter((med) => med.end_date === null || med.end_date >= today)
      .slice(0, 30)
      .map((med) => ({ name: med.name, dose: med.dose })),
    labs: labs
      .filter((row) => row.date >= since)
      .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0))
      .slice(0, 60)
      .map((row) => ({
        date: row.date,
        indicator: row.indicator,
        value: row.value,
        unit: row.unit,
        ref: refText(row),
      })),
  };
}
