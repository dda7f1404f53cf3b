import { GOAL_DEFAULTS, type Goal } from "./model";

/** A complete goal row for tests; only the fields a case cares about need to be given. */
export function makeGoal(fields: Partial<Goal> & Pick<Goal, "id">): Goal {
  return {
    ...GOAL_DEFAULTS,
    level: "month",
    title: "Пробежать полумарафон за два часа",
    area: "health",
    created_at: "2025-01-10T09:00:00.000Z",
    updated_at: "2025-01-10T09:00:00.000Z",
    deleted_at: null,
    ...fields,
  };
}
