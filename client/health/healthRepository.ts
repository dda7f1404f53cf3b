import type { DbAdapter } from "@data/adapter";
import { roundHalfUp } from "@data/numbers";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type RepositoryClock, systemClock } from "@data/tableRepository";
import { type ActivityRepository, createActivityRepository } from "./activityRepository";
import { type BodyRepository, createBodyRepository } from "./bodyRepository";
import { createFoodRepository, type FoodRepository } from "./foodRepository";
import { createMedicalRepository, type MedicalRepository } from "./medical/medicalRepository";
import type { DaySummary } from "./model";

/** The health repository: profile and weight, food and products, workouts, one object. */
export interface HealthRepository extends BodyRepository, FoodRepository, ActivityRepository {
  daySummary(date: string): Promise<DaySummary>;
  /** Lab results, visits, the pillbox and attached files. */
  medical: MedicalRepository;
}

export function createHealthRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): HealthRepository {
  const body = createBodyRepository(db, clock);
  const food = createFoodRepository(db, clock);
  const activity = createActivityRepository(db, body, clock);
  return {
    ...body,
    ...food,
    ...activity,
    medical: createMedicalRepository(db, clock),
    async daySummary(date) {
      const [eaten, burned] = await Promise.all([food.eatenOn(date), activity.burnedOn(date)]);
      return {
        eaten: {
          kcal: eaten.kcal,
          protein: roundHalfUp(eaten.protein ?? 0, 1),
          fat: roundHalfUp(eaten.fat ?? 0, 1),
          carbs: roundHalfUp(eaten.carbs ?? 0, 1),
        },
        burned: burned.burned,
        distance_m: burned.distance_m,
      };
    },
  };
}

export const healthRepositoryKey = repositoryKey<HealthRepository>("health");

export const healthRepositoryFactory: RepositoryFactory<HealthRepository> = {
  key: healthRepositoryKey,
  create: (db) => createHealthRepository(db),
};
