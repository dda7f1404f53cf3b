// The tasks domain: ten years of one-off to-dos, most long done.
// Invariants: 5,000 live tasks (+100 deleted), exactly 300 of them open; open tasks spread over
// the page's groups (overdue, today, tomorrow, later, no due date); done tasks have done_at on or
// after their creation and not after today, and a few dozen fall in the last 14 days (the
// page lists those); a time only with a date; a quarter of those with an area link to a live
// goal of that area created before them;
// a few came from the chat bot (unique origin_ref).
import { dateText, epochMs, timestamp } from "../calendar.mjs";

export const TASK_VOLUMES = { live: 5000, open: 300, deleted: 100, recentlyDone: 30 };

const VERBS = ["Позвонить", "Написать", "Купить", "Оплатить", "Забрать", "Проверить", "Подготовить", "Записаться", "Отправить", "Починить"];
const OBJECTS = ["маме", "в банк", "отчёт", "счёт за интернет", "посылку", "документы", "к врачу", "презентацию", "велосипед", "подарок", "продукты", "письмо юристу"];
const AREAS = ["health", "finance", "career", "business", "relations", "personal"];
const TIMES = ["08:30", "09:00", "10:00", "12:30", "15:00", "18:00", "19:30"];

/** How the open tasks are spread over the page's groups, by due day relative to today. */
const OPEN_GROUPS = { overdue: 60, today: 15, tomorrow: 10, later: 120, someday: 95 };

export const tasksDomain = {
  name: "tasks",
  tables: ["tasks"],

  generate({ random, timeline, rows, newId, volumes }) {
    const { today, first } = timeline;
    const live = volumes.tasks ?? TASK_VOLUMES.live;
    const goals = rows.goals.filter((g) => g.deleted_at === null);
    const tasks = [];
    const total = live + TASK_VOLUMES.deleted;
    // Which rows stay open (the newest are likelier) and which are recent completions.
    const open = new Set(random.sample(total, TASK_VOLUMES.open + TASK_VOLUMES.deleted).slice(0, TASK_VOLUMES.open));
    const openGroups = Object.entries(OPEN_GROUPS).flatMap(([group, n]) => Array(n).fill(group));
    let openIndex = 0;
    let botRef = 0;
    let recent = 0;

    for (let i = 0; i < total; i += 1) {
      const deleted = i >= live;
      const isOpen = !deleted && open.has(i);
      const created = isOpen ? today - random.int(0, 120) : first + random.int(0, today - first);
      const minutes = random.int(7 * 60, 23 * 60);
      let due = null;
      if (isOpen) {
        const group = openGroups[openIndex++ % openGroups.length];
        if (group === "overdue") due = today - random.int(1, 40);
        else if (group === "today") due = today;
        else if (group === "tomorrow") due = today + 1;
        else if (group === "later") due = today + random.int(2, 90);
      } else if (random.chance(0.7)) {
        due = created + random.int(0, 14);
      }
      const time = due !== null && random.chance(0.3) ? random.pick(TIMES) : null;
      let doneAt = null;
      if (!isOpen && !deleted) {
        // A steady trickle of recent completions, the rest any time after creation.
        const doneDay =
          recent < TASK_VOLUMES.recentlyDone && created <= today - 14 && random.chance(0.02)
            ? today - random.int(0, 13)
            : Math.min(today, created + random.int(0, 20));
        if (doneDay > today - 14) recent += 1;
        doneAt = timestamp(doneDay, Math.max(minutes, random.int(7 * 60, 23 * 60)));
      }
      const area = random.chance(0.6) ? random.pick(AREAS) : null;
      const createdMs = epochMs(created, minutes);
      const createdAt = timestamp(created, minutes);
      const liveGoals = area === null ? [] : goals.filter((g) => g.area === area && g.created_at <= createdAt);
      const goal = liveGoals.length > 0 && random.chance(0.25) ? random.pick(liveGoals) : null;
      const fromBot = random.chance(0.05);
      tasks.push({
        id: newId(createdMs),
        title: `${random.pick(VERBS)} ${random.pick(OBJECTS)}`,
        note: random.chance(0.1) ? "Не забыть взять паспорт" : null,
        due_date: due === null ? null : dateText(due),
        due_time: time,
        priority: random.weighted({ 0: 60, 1: 15, 2: 15, 3: 10 }) * 1,
        status: doneAt === null ? "open" : "done",
        done_at: doneAt !== null && doneAt < createdAt ? createdAt : doneAt,
        goal_id: goal?.id ?? null,
        sort: 0,
        origin_ref: fromBot ? `bot-${String(++botRef).padStart(5, "0")}` : null,
        area,
        created_at: createdAt,
        updated_at: doneAt ?? createdAt,
        deleted_at: deleted ? timestamp(Math.min(today, created + random.int(0, 30)), minutes) : null,
      });
    }
    return { tasks };
  },
};
