import type { DbAdapter } from "@data/adapter";
import type { RepositoryClock } from "@data/tableRepository";
import { profileFromRow, weighingFromRow } from "./healthRows";
import type { HealthProfile, Weighing } from "./model";

/** The profile (one row, id 1) and the weight log (one weighing a day, removed by deletion). */
export interface BodyRepository {
  getProfile(): Promise<HealthProfile | null>;
  /** A full replace of all five fields. */
  setProfile(profile: HealthProfile): Promise<void>;
  /** A second weighing of a day replaces the kg, keeping the row's id and created_at. */
  setWeight(date: string, kg: number): Promise<void>;
  deleteWeight(date: string): Promise<void>;
  listWeights(from?: string, to?: string): Promise<Weighing[]>;
  weightOn(date: string): Promise<number | null>;
  /** The latest weighing on or before `date` (its own date tells whether it is that day's). */
  weighingOn(date: string): Promise<Weighing | null>;
  latestWeight(): Promise<Weighing | null>;
}

export const impossibleProfile =
  "Рост должен быть больше нуля, а цель по калориям не может быть меньше нуля";

export function createBodyRepository(db: DbAdapter, clock: RepositoryClock): BodyRepository {
  async function weighingOn(date: string) {
    const rows = await db.query(
      "SELECT id, date, kg FROM health_weight WHERE date <= ? ORDER BY date DESC LIMIT 1",
      [date],
    );
    return rows[0] ? weighingFromRow(rows[0]) : null;
  }

  return {
    async getProfile() {
      const rows = await db.query(
        `SELECT sex, birth_year, height_cm, activity_factor, kcal_target
           FROM health_profile WHERE id = 1`,
      );
      return rows[0] ? profileFromRow(rows[0]) : null;
    },
    async setProfile(p) {
      if (
        (p.height_cm !== null && !(p.height_cm > 0)) ||
        (p.kcal_target !== null && !(p.kcal_target >= 0))
      ) {
        throw new Error(impossibleProfile);
      }
      await db.execute(
        `INSERT INTO health_profile (id, sex, birth_year, height_cm, activity_factor, kcal_target)
         VALUES (1, ?, ?, ?, ?, ?)
         ON CONFLICT (id) DO UPDATE SET sex = excluded.sex, birth_year = excluded.birth_year,
           height_cm = excluded.height_cm, activity_factor = excluded.activity_factor,
           kcal_target = excluded.kcal_target`,
        [p.sex, p.birth_year, p.height_cm, p.activity_factor, p.kcal_target],
      );
    },
    async setWeight(date, kg) {
      const now = clock.now();
      await db.execute(
        `INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES (?, ?, ?, ?, ?)
         ON CONFLICT (date) DO UPDATE SET kg = excluded.kg, updated_at = excluded.updated_at`,
        [clock.newId(), date, kg, now, now],
      );
    },
    async deleteWeight(date) {
      await db.execute("DELETE FROM health_weight WHERE date = ?", [date]);
    },
    async listWeights(from = "0000-00-00", to = "9999-99-99") {
      const rows = await db.query(
        "SELECT id, date, kg FROM health_weight WHERE date >= ? AND date <= ? ORDER BY date ASC",
        [from, to],
      );
      return rows.map(weighingFromRow);
    },
    async weightOn(date) {
      return (await weighingOn(date))?.kg ?? null;
    },
    weighingOn,
    async latestWeight() {
      const rows = await db.query(
        "SELECT id, date, kg FROM health_weight ORDER BY date DESC LIMIT 1",
      );
      return rows[0] ? weighingFromRow(rows[0]) : null;
    },
  };
}
