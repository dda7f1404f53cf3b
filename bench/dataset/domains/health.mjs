// The health domain, for now only as far as goals link to it: weigh-ins while a goal follows the
// weight, and runs, walks or swims while a goal follows that distance.
// Invariants: at most one weigh-in a day (the table's unique date); at most one activity of a
// kind a day; nothing after `today`; rows only on days some linked goal of that source covers.
import { dateText, dayOf, epochMs, timestamp } from "../calendar.mjs";

const ACTIVITIES = {
  run_km: { type: "run", perWeek: 3, metres: [4000, 12000], secondsPerKm: [300, 390], kcalPerKm: 65 },
  walk_km: { type: "walk", perWeek: 4, metres: [2000, 8000], secondsPerKm: [600, 780], kcalPerKm: 45 },
  swim_m: { type: "swim", perWeek: 1.5, metres: [800, 2500], secondsPerKm: [1500, 2200], kcalPerKm: 280 },
};

/** The days from the goals' creation to their due date (or today), each day once, ascending. */
function coveredDays(goals, today) {
  const days = new Set();
  for (const goal of goals) {
    const from = dayOf(goal.created_at.slice(0, 10));
    const to = Math.min(today, goal.due_date ? dayOf(goal.due_date) : today);
    for (let day = from; day <= to; day += 1) days.add(day);
  }
  return [...days].sort((a, b) => a - b);
}

const linkedTo = (rows, metric) =>
  rows.goals.filter((g) => g.linked_metric === metric && g.deleted_at === null);

export const healthDomain = {
  name: "health",
  tables: ["health_weight", "health_activity"],

  generate({ random, timeline, rows, newId }) {
    const { today, first } = timeline;
    const health_weight = [];
    // One body over ten years: a slow wave around 84 kg with day-to-day noise.
    for (const day of coveredDays(linkedTo(rows, "weight"), today)) {
      if (!random.chance(2 / 7)) continue;
      const kg = 84 + 4 * Math.sin((2 * Math.PI * (day - first)) / 1100) + random.real(-0.6, 0.6);
      const minutes = random.int(6 * 60, 9 * 60);
      health_weight.push({
        id: newId(epochMs(day, minutes)),
        date: dateText(day),
        kg: Number(kg.toFixed(1)),
        created_at: timestamp(day, minutes),
        updated_at: timestamp(day, minutes),
      });
    }

    const health_activity = [];
    for (const [metric, kind] of Object.entries(ACTIVITIES)) {
      for (const day of coveredDays(linkedTo(rows, metric), today)) {
        if (!random.chance(kind.perWeek / 7)) continue;
        const metres = Math.round(random.int(kind.metres[0], kind.metres[1]) / 10) * 10;
        const seconds = Math.round((metres / 1000) * random.int(kind.secondsPerKm[0], kind.secondsPerKm[1]));
        const minutes = random.int(7 * 60, 20 * 60);
        health_activity.push({
          id: newId(epochMs(day, minutes)),
          date: dateText(day),
          type: kind.type,
          custom_type_id: null,
          distance_m: metres,
          duration_sec: seconds,
          steps: kind.type === "walk" ? Math.round(metres * 1.35) : null,
          swim_style: kind.type === "swim" ? random.pick(["freestyle_moderate", "breaststroke", "leisure"]) : null,
          intensity: null,
          kcal: Math.round((metres / 1000) * kind.kcalPerKm),
          kcal_manual: 0,
          note: null,
          origin_ref: null,
          created_at: timestamp(day, minutes),
          updated_at: timestamp(day, minutes),
          deleted_at: null,
        });
      }
    }
    return { health_weight, health_activity };
  },
};
