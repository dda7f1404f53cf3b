// The habits domain: the habits linked to habit-type goals and their ticks, which the progress
// map counts, then the person's own 20 everyday habits, kept for the whole ten years.
// Invariants: the goal habits point at a goal of type habit and come first (their rows do not
// depend on the everyday ones, which draw from a source of their own); exactly
// EVERYDAY_HABITS.length (20) everyday habits, live and not archived, without a goal, created in
// the ten years' first month and ticked on most of their scheduled days up to `today` (about
// 34,000 ticks); a habit has at most one tick a day (the table's key); no tick after `today`;
// ticks start on the habit's creation day.
import { dateText, dayOf, epochMs, timestamp } from "../calendar.mjs";
import { createIdSource } from "../ids.mjs";

const REMINDERS = ["07:00", "07:30", "08:00", "21:00", "21:30"];

/** "Делать утреннюю зарядку 20 раз" → "Делать утреннюю зарядку": the habit behind the goal. */
const habitTitle = (goalTitle) => goalTitle.replace(/\s+\d[\d\s]*\s+(раз|дней)$/u, "");

function schedule(random) {
  const type = random.weighted({ daily: 50, weekdays: 25, times_per_week: 25 });
  if (type === "weekdays") return { type, json: JSON.stringify(random.pick([[1, 2, 3, 4, 5], [1, 3, 5], [2, 4, 6]])) };
  if (type === "times_per_week") return { type, json: JSON.stringify({ times: random.int(2, 5) }) };
  return { type, json: null };
}

/** The everyday habits: title, schedule, share of scheduled days ticked. */
const EVERYDAY_HABITS = [
  ["Стакан воды утром", "daily", null, 0.92],
  ["Зарядка 10 минут", "daily", null, 0.8],
  ["Чтение 20 минут", "daily", null, 0.75],
  ["Медитация", "daily", null, 0.6],
  ["Без телефона после 23:00", "daily", null, 0.55],
  ["Витамины", "daily", null, 0.85],
  ["Дневник благодарности", "daily", null, 0.5],
  ["10 000 шагов", "daily", null, 0.65],
  ["Английский 15 минут", "weekdays", [1, 2, 3, 4, 5], 0.7],
  ["Планирование дня", "weekdays", [1, 2, 3, 4, 5], 0.85],
  ["Бассейн", "weekdays", [2, 4], 0.75],
  ["Силовая тренировка", "weekdays", [1, 3, 5], 0.7],
  ["Звонок родителям", "weekdays", [7], 0.8],
  ["Уборка 15 минут", "weekdays", [6], 0.85],
  ["Пробежка", "times_per_week", 3, 0.9],
  ["Растяжка", "times_per_week", 4, 0.8],
  ["Готовить дома", "times_per_week", 5, 0.85],
  ["Прогулка без наушников", "times_per_week", 2, 0.9],
  ["Учёт расходов", "times_per_week", 3, 0.8],
  ["Игра на гитаре", "times_per_week", 2, 0.7],
];

/** 1 for Monday … 7 for Sunday of a day number (day 0, 1970-01-01, was a Thursday). */
const isoWeekday = (day) => ((((day + 3) % 7) + 7) % 7) + 1;

/** Ten years of one everyday habit: on scheduled days ticked at its rate, with some weeks off. */
function everydayTicks(random, habitId, created, today, [, type, days, rate]) {
  const ticks = [];
  for (let monday = created - isoWeekday(created) + 1; monday <= today; monday += 7) {
    // Holidays and bad weeks: now and then a whole week without ticks.
    if (random.chance(0.04)) continue;
    let week = [];
    for (let day = Math.max(monday, created); day <= Math.min(monday + 6, today); day += 1) {
      if (type === "weekdays" && !days.includes(isoWeekday(day))) continue;
      week.push(day);
    }
    if (type === "times_per_week") {
      const times = random.chance(rate) ? days : random.int(0, days - 1);
      week = random.sample(week.length, times).map((i) => week[i]);
    } else {
      week = week.filter(() => random.chance(rate));
    }
    for (const day of week) {
      ticks.push({
        habit_id: habitId,
        date: dateText(day),
        done: random.chance(0.01) ? 0 : 1,
        updated_at: timestamp(day, random.int(6 * 60, 23 * 60)),
      });
    }
  }
  return ticks;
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
    const everyday = random.fork("everyday");
    const everydayId = createIdSource(everyday.fork("ids"));
    for (const spec of EVERYDAY_HABITS) {
      const [title, type, days] = spec;
      const created = timeline.first + everyday.int(0, 27);
      const minutes = everyday.int(8 * 60, 22 * 60);
      const id = everydayId(epochMs(created, minutes));
      habits.push({
        id,
        title,
        min_version: everyday.chance(0.4) ? "хотя бы 5 минут" : null,
        schedule_type: type,
        schedule_json: type === "daily" ? null : JSON.stringify(type === "weekdays" ? days : { times: days }),
        goal_id: null,
        remind_at: everyday.chance(0.5) ? everyday.pick(REMINDERS) : null,
        streaks_enabled: 1,
        archived: 0,
        sort: habits.length,
        created_at: timestamp(created, minutes),
        updated_at: timestamp(created, minutes),
        deleted_at: null,
      });
      habit_checks.push(...everydayTicks(everyday, id, created, today, spec));
    }
    return { habits, habit_checks };
  },
};
