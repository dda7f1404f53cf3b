import type { DbAdapter } from "@data/adapter";
import { createTableRepository } from "@data/tableRepository";
import type { RepositoryClock, TableRepository } from "@data/tableRepository";
import { walkFromSteps, workoutKcal } from "./activityEnergy";
import type { BodyRepository } from "./bodyRepository";
import { activityFromRow, activityTypeFromRow } from "./healthRows";
import type { Activity, ActivityInput, ActivityType, BuiltinActivity } from "./model";
import { nameMatches } from "./names";

/**
 * Workouts and the user's own workout types. Calories are computed when a workout is saved,
 * with the weight of its date, unless they were typed by hand; a later weighing does not
 * change saved workouts.
 */

export const activityTypeNotFound = "Вид нагрузки не найден";
export const negativeWorkoutValue = "Дистанция, время, шаги и калории не могут быть меньше нуля";

export const ACTIVITY_COLUMNS = [
  "date",
  "type",
  "distance_m",
  "duration_sec",
  "steps",
  "swim_style",
  "intensity",
  "kcal",
  "kcal_manual",
  "note",
  "custom_type_id",
  "origin_ref",
] as const;

export interface ActivityTypePatch {
  name?: string;
  met?: number;
  archived?: boolean;
}

export interface ActivityRepository {
  activities: TableRepository<Activity>;
  prepareActivity(input: ActivityInput): Promise<Record<string, unknown>>;
  addActivity(input: ActivityInput): Promise<Activity>;
  updateActivity(id: string, input: ActivityInput): Promise<Activity>;
  listActivities(date: string): Promise<Activity[]>;
  listActivityTypes(includeArchived?: boolean): Promise<ActivityType[]>;
  getActivityType(id: string): Promise<ActivityType | null>;
  createActivityType(name: string, met: number): Promise<ActivityType>;
  updateActivityType(id: string, patch: ActivityTypePatch): Promise<void>;
  findActivityType(text: string): Promise<ActivityType | null>;
  activityDates(from: string, to: string): Promise<string[]>;
  distances(
    from: string,
    to: string,
  ): Promise<{ date: string; type: string; distance_m: number }[]>;
  distanceSum(type: BuiltinActivity, from: string, to: string): Promise<number>;
  /** Calories and metres of a day's workouts. */
  burnedOn(date: string): Promise<{ burned: number; distance_m: number }>;
}

export function createActivityRepository(
  db: DbAdapter,
  body: BodyRepository,
  clock: RepositoryClock,
): ActivityRepository {
  const activities = createTableRepository<Activity>(
    db,
    {
      table: "health_activity",
      columns: ACTIVITY_COLUMNS,
      orderBy: "created_at ASC",
      fromRow: activityFromRow,
    },
    clock,
  );

  async function getActivityType(id: string) {
    const rows = await db.query(
      "SELECT * FROM health_activity_types WHERE id = ? AND deleted_at IS NULL",
      [id],
    );
    return rows[0] ? activityTypeFromRow(rows[0]) : null;
  }

  async function listActivityTypes(includeArchived = false) {
    const rows = await db.query(
      `SELECT * FROM health_activity_types WHERE deleted_at IS NULL
        ${includeArchived ? "" : "AND archived = 0"} ORDER BY uses DESC, name ASC`,
    );
    return rows.map(activityTypeFromRow);
  }

  async function prepareActivity(input: ActivityInput) {
    const figures = [input.distance_m, input.duration_sec, input.steps, input.kcal_override];
    if (figures.some((value) => value !== null && value !== undefined && !(value >= 0))) {
      throw new Error(negativeWorkoutValue);
    }
    let distance = input.distance_m;
    let duration = input.duration_sec;
    if (input.type === "walk" && distance === null && input.steps !== null) {
      const derived = walkFromSteps(input.steps, await body.getProfile(), duration);
      if (derived) ({ distance_m: distance, duration_sec: duration } = derived);
    }
    let kcal: number | null;
    let manual: boolean;
    if (input.kcal_override !== undefined && input.kcal_override !== null) {
      kcal = Math.round(input.kcal_override);
      manual = true;
    } else {
      const type =
        input.type === "custom" && input.custom_type_id
          ? await getActivityType(input.custom_type_id)
          : null;
      const weight = await body.weightOn(input.date);
      kcal = workoutKcal(
        {
          type: input.type,
          distance_m: distance,
          duration_sec: duration,
          swim_style: input.swim_style,
          custom_met: type?.met ?? null,
        },
        weight,
      );
      manual = false;
    }
    return {
      date: input.date,
      type: input.type,
      custom_type_id: input.custom_type_id,
      distance_m: distance,
      duration_sec: duration,
      steps: input.steps,
      swim_style: input.swim_style,
      intensity: null,
      note: input.note,
      origin_ref: input.origin_ref ?? null,
      kcal,
      kcal_manual: manual,
    };
  }

  return {
    activities,
    prepareActivity,
    async addActivity(input) {
      const created = await activities.create(await prepareActivity(input));
      if (input.type === "custom" && input.custom_type_id) {
        await db.execute("UPDATE health_activity_types SET uses = uses + 1 WHERE id = ?", [
          input.custom_type_id,
        ]);
      }
      return created;
    },
    async updateActivity(id, input) {
      const values: Record<string, unknown> = await prepareActivity(input);
      // An edit from the page carries no bot reference; the stored one stays.
      if (input.origin_ref === undefined) delete values.origin_ref;
      return activities.update(id, values);
    },
    listActivities: (date) => activities.list({ where: { date } }),
    listActivityTypes,
    getActivityType,
    async createActivityType(name, met) {
      const id = clock.newId();
      const now = clock.now();
      await db.execute(
        `INSERT INTO health_activity_types (id, name, met, created_at, updated_at)
         VALUES (?, ?, ?, ?, ?)`,
        [id, name.trim(), met, now, now],
      );
      const created = await getActivityType(id);
      if (!created) throw new Error(activityTypeNotFound);
      return created;
    },
    async updateActivityType(id, patch) {
      const current = await getActivityType(id);
      if (!current) throw new Error(activityTypeNotFound);
      await db.execute(
        "UPDATE health_activity_types SET name = ?, met = ?, archived = ?, updated_at = ? WHERE id = ?",
        [
          patch.name === undefined ? current.name : patch.name.trim(),
          patch.met ?? current.met,
          (patch.archived ?? current.archived) ? 1 : 0,
          clock.now(),
          id,
        ],
      );
    },
    async findActivityType(text) {
      const t = text.trim().toLowerCase();
      const all = await listActivityTypes(true);
      const lower = (type: ActivityType) => type.name.toLowerCase();
      return (
        all.find((type) => lower(type) === t) ??
        all.find((type) => !type.archived && nameMatches(lower(type), t)) ??
        all.find((type) => !type.archived && lower(type).includes(t)) ??
        null
      );
    },
    async activityDates(from, to) {
      const rows = await db.query(
        `SELECT DISTINCT date FROM health_activity
          WHERE deleted_at IS NULL AND date >= ? AND date <= ? ORDER BY date ASC`,
        [from, to],
      );
      return rows.map((row) => String(row.date));
    },
    async distances(from, to) {
      const rows = await db.query(
        `SELECT date, type, SUM(COALESCE(distance_m, 0)) AS distance_m FROM health_activity
          WHERE deleted_at IS NULL AND date >= ? AND date <= ?
          GROUP BY date, type ORDER BY date ASC`,
        [from, to],
      );
      return rows.map((row) => ({
        date: String(row.date),
        type: String(row.type),
        distance_m: Number(row.distance_m ?? 0),
      }));
    },
    async distanceSum(type, from, to) {
      const rows = await db.query(
        `SELECT COALESCE(SUM(distance_m), 0) AS total FROM health_activity
          WHERE deleted_at IS NULL AND type = ? AND date >= ? AND date <= ?`,
        [type, from, to],
      );
      return Number(rows[0]?.total ?? 0);
    },
    async burnedOn(date) {
      const rows = await db.query(
        `SELECT COALESCE(SUM(kcal), 0) AS burned, COALESCE(SUM(distance_m), 0) AS distance_m
           FROM health_activity WHERE date = ? AND deleted_at IS NULL`,
        [date],
      );
      return { burned: Number(rows[0]?.burned ?? 0), distance_m: Number(rows[0]?.distance_m ?? 0) };
    },
  };
}
