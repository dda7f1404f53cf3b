// The habits domain, for now only as far as goals count on it: the habits linked to habit-type
// goals and their daily ticks, which the progress map counts.
// Invariants: every habit points at a goal of type habit; a habit has at most one tick a day
// (the table's key); no tick after `today`; ticks start on the habit's creation day.
import { dateText, dayOf, epochMs, timestamp } from "../calendar.mjs";

const REMINDERS = ["07:00", "07:30", "08:00", "21:00", "21:30"];

/** "Делать утреннюю зарядку 20 раз" → "Делать утреннюю зарядку": the habit behind the goal. */
const habitTitle = (goalTitle) => goalTitle.replace(/\s+\d[\d\s]*\s+(раз|дней)$/u, "");

function schedule(random) {
  const type = random.weighted({ daily: 50, weekdays: 25, times_per_week: 25 });
  if (type === "weekdays") return { type, json: JSON.stringify(random.pick([[1, 2, 3, 4, 5], [1, 3, 5], [2, 4, 6]])) };
  if (type === "times_per_week") return { type, json: JSON.stringify({ times: random.int(2, 5) }) };
  return { type, json: null };
}

export const habitsDomain = {
  name: "habits",
  tables: ["habits", "habit_checks"],

  generate({ random, timeline, rows, newId }) {
    const { today } = timeline;
    const habits = [];
    const habit_checks = [];
    const goals = rows.goals.filter((g) => g.goal_type === "habit" && g.deleted_at === null);
    for (const goal of goals) {
      const goalCreated = dayOf(goal.created_at.slice(0, 10));
      const last = Math.min(today, goal.due_date ? dayOf(goal.due_date) : today);
      const ended = goal.due_date !== null && dayOf(goal.due_date) < today;
      const reach = goal.status === "done" ? random.real(1, 1.2) : random.real(0.2, 0.9);
      const wanted = Math.round((goal.target_value ?? 10) * reach);
      const count = random.chance(0.15) ? 2 : 1;
      for (let h = 0; h < count; h += 1) {
        const created = Math.min(last, goalCreated + random.int(0, 3));
        const minutes = random.int(8 * 60, 22 * 60);
        const { type, json } = schedule(random);
        const id = newId(epochMs(created, minutes));
        habits.push({
          id,
          title: h === 0 ? habitTitle(goal.title) : `${habitTitle(goal.title)} (вечером)`,
          min_version: random.chance(0.3) ? "хотя бы 5 минут" : null,
          schedule_type: type,
          schedule_json: json,
          goal_id: goal.id,
          remind_at: random.chance(0.4) ? random.pick(REMINDERS) : null,
          streaks_enabled: random.chance(0.9) ? 1 : 0,
          archived: ended && random.chance(0.8) ? 1 : 0,
          sort: habits.length,
          created_at: timestamp(created, minutes),
          updated_at: timestamp(created, minutes),
          deleted_at: null,
        });
        const days = last - created + 1;
        const ticks = random.sample(days, Math.ceil(wanted / count));
        for (const offset of ticks) {
          const day = created + offset;
          const tickMinutes = random.int(6 * 60, 23 * 60);
          // Now and then a tick is taken back: the row stays with done = 0.
          habit_checks.push({
            habit_id: id,
            date: dateText(day),
            done: random.chance(0.04) ? 0 : 1,
            updated_at: timestamp(day, tickMinutes),
          });
        }
      }
    }
    return { habits, habit_checks };
  },
};
