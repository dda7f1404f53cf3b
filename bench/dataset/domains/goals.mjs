// The goals domain of the ten-year life: goals on four horizons, their dated values, milestones
// and the daily progress log.
// Invariants: exactly `volumes.goals` live goals, `volumes.goal_values` live values and
// `volumes.goal_milestones` live milestones, whatever the seed or the day the life ends on; a
// parent is always on a strictly higher level and live; nothing is dated after `today`, except
// due dates; soft-deleted rows come on top of the volumes.
import { apportion } from "../random.mjs";
import { addYears, dateText, epochMs, monthStart, timestamp, yearMonth } from "../calendar.mjs";

export const LEVELS = ["decade", "year", "quarter", "month"];

/** How a plausible user spreads goals over the horizons (the shares of `volumes.goals`). */
const LEVEL_SHARES = { decade: 0.012, year: 0.055, quarter: 0.183, month: 0.75 };

const AREA_WEIGHTS = {
  health: 25,
  finance: 20,
  career: 18,
  business: 8,
  relations: 12,
  personal: 15,
  startup: 2,
};

/** Goal kinds by level; "manual" and "linked" are classic goals with that progress mode. */
const KIND_WEIGHTS = {
  decade: { auto: 70, manual: 5, milestones: 10, linked: 10, boolean: 5 },
  year: { auto: 38, manual: 7, target: 15, milestones: 15, linked: 8, habit: 7, average: 5, boolean: 5 },
  quarter: { auto: 25, manual: 5, target: 20, milestones: 20, average: 10, habit: 8, boolean: 7, linked: 5 },
  month: { target: 27, milestones: 24, average: 14, habit: 10, boolean: 15, manual: 6, linked: 4 },
};

// Title templates by kind; {t} is the target, {year} the period's year. `month` is the target of
// a month goal (scaled for longer ones); `start` the value a going-down average starts from.
const TEMPLATES = {
  target: [
    { area: "health", text: "Пробежать {t} км", unit: "км", month: 60 },
    { area: "health", text: "Проплыть в бассейне {t} км", unit: "км", month: 8 },
    { area: "finance", text: "Отложить {t} $ на подушку безопасности", unit: "$", month: 500 },
    { area: "finance", text: "Заработать на подработке {t} $", unit: "$", month: 800 },
    { area: "career", text: "Прочитать {t} страниц профессиональной литературы", unit: "стр.", month: 300 },
    { area: "career", text: "Решить {t} задач на алгоритмы", unit: "задач", month: 25 },
    { area: "business", text: "Привлечь {t} новых клиентов", unit: "клиентов", month: 6 },
    { area: "relations", text: "Провести {t} вечеров с семьёй без телефона", unit: "вечеров", month: 8 },
    { area: "personal", text: "Прочитать {t} книг", unit: "книг", month: 2 },
    { area: "personal", text: "Выучить {t} новых слов на испанском", unit: "слов", month: 200 },
    { area: "startup", text: "Провести {t} интервью с пользователями", unit: "интервью", month: 10 },
  ],
  average: [
    { area: "health", text: "Спать в среднем не меньше {t} часов", unit: "ч", start: 6.2, target: 7.5 },
    { area: "health", text: "Проходить в среднем {t} шагов в день", unit: "шагов", start: 5500, target: 10000 },
    { area: "finance", text: "Тратить на еду в среднем не больше {t} $ в неделю", unit: "$", start: 160, target: 110 },
    { area: "career", text: "Работать в фокусе в среднем {t} часа в день", unit: "ч", start: 2, target: 4 },
    { area: "personal", text: "Читать в среднем {t} минут в день", unit: "мин", start: 10, target: 30 },
    { area: "relations", text: "Звонить родителям в среднем {t} раза в неделю", unit: "раз", start: 1, target: 3 },
    { area: "business", text: "Держать средний чек не ниже {t} $", unit: "$", start: 80, target: 120 },
  ],
  milestones: [
    { area: "health", text: "Подготовиться к полумарафону" },
    { area: "health", text: "Наладить режим сна и питания" },
    { area: "finance", text: "Собрать финансовую подушку на полгода" },
    { area: "finance", text: "Закрыть кредит на машину досрочно" },
    { area: "career", text: "Перейти на позицию ведущего разработчика" },
    { area: "career", text: "Получить сертификат по облачной архитектуре" },
    { area: "business", text: "Запустить интернет-магазин керамики" },
    { area: "relations", text: "Организовать семейный отпуск на море" },
    { area: "personal", text: "Сделать ремонт в спальне" },
    { area: "personal", text: "Получить водительские права категории B" },
    { area: "startup", text: "Выпустить первую версию приложения" },
  ],
  habit: [
    { area: "health", text: "Делать утреннюю зарядку {t} раз", habit: "Утренняя зарядка", month: 20 },
    { area: "health", text: "Медитировать по 10 минут {t} раз", habit: "Медитация", month: 15 },
    { area: "finance", text: "Записывать расходы {t} дней", habit: "Учёт расходов", month: 25 },
    { area: "personal", text: "Читать перед сном {t} раз", habit: "Чтение перед сном", month: 20 },
    { area: "personal", text: "Заниматься испанским {t} раз", habit: "Испанский", month: 16 },
    { area: "relations", text: "Звонить родителям {t} раз", habit: "Звонок родителям", month: 8 },
  ],
  boolean: [
    { area: "health", text: "Пройти полное медицинское обследование" },
    { area: "finance", text: "Открыть брокерский счёт и купить первый фонд" },
    { area: "career", text: "Обновить резюме и профиль на профильных сайтах" },
    { area: "business", text: "Зарегистрировать ИП и открыть расчётный счёт" },
    { area: "relations", text: "Съездить в гости к бабушке в деревню" },
    { area: "personal", text: "Разобрать гардероб и отдать ненужное" },
  ],
  auto: [
    { area: "health", text: "Здоровое тело: вес, сон и выносливость в {year} году" },
    { area: "health", text: "Пробежать марафон быстрее четырёх часов" },
    { area: "finance", text: "Финансовая независимость к {year} году" },
    { area: "finance", text: "Выйти на доход 5000 $ в месяц к {year} году" },
    { area: "career", text: "Стать техническим директором продуктовой компании" },
    { area: "career", text: "Рост в профессии в {year} году" },
    { area: "business", text: "Построить студию с оборотом 1 млн $ в год" },
    { area: "relations", text: "Крепкая семья и время для близких в {year} году" },
    { area: "personal", text: "Свободно говорить на испанском к {year} году" },
    { area: "personal", text: "Переехать в свой дом у моря" },
    { area: "startup", text: "Довести стартап до первой выручки в {year} году" },
  ],
  manual: [
    { area: "career", text: "Подготовить выступление на конференции" },
    { area: "personal", text: "Написать книгу рассказов о путешествиях" },
    { area: "business", text: "Навести порядок в учёте бизнеса" },
    { area: "relations", text: "Больше времени с друзьями в {year} году" },
    { area: "finance", text: "Разобраться с налоговым вычетом за {year} год" },
  ],
  linked: [
    { area: "health", text: "Снизить вес до {t} кг", metric: "weight", unit: "кг", start: 88, target: 80 },
    { area: "health", text: "Набегать {t} км", metric: "run_km", unit: "км", month: 60 },
    { area: "health", text: "Пройти пешком {t} км", metric: "walk_km", unit: "км", month: 120 },
    { area: "health", text: "Проплыть {t} м", metric: "swim_m", unit: "м", month: 8000 },
  ],
};

const MILESTONE_STEPS = [
  "Составить план и сроки",
  "Собрать информацию и отзывы",
  "Подготовить бюджет",
  "Найти исполнителя",
  "Договориться о сроках",
  "Закупить всё необходимое",
  "Сделать первый шаг",
  "Проверить промежуточный результат",
  "Исправить найденные ошибки",
  "Оформить документы",
  "Показать результат близким",
  "Подвести итоги и записать выводы",
];

const DESCRIPTIONS = {
  health: "Чтобы было больше энергии на работу и на семью.",
  finance: "Спокойствие на случай потери работы и свобода выбора.",
  career: "Расти в профессии и заниматься тем, что нравится.",
  business: "Бизнес должен приносить стабильный доход без моего ежедневного участия.",
  relations: "Близкие важнее работы: время вместе планируется так же, как дела.",
  personal: "Для себя: новые навыки и впечатления.",
  startup: "Проверить идею на реальных пользователях, прежде чем вкладываться всерьёз.",
};

const DROP_REASONS = [
  "Нет времени",
  "Сменились приоритеты",
  "Травма, врач запретил нагрузки",
  "Переезд в другой город",
  "Потерял интерес",
  "Бюджет ушёл на другое",
];

const NOTES = ["утром", "после работы", "с другом", "тяжело", "легко", "в выходной", "в отпуске"];

/** Rounds to a number a person would type as a target. */
function niceNumber(x) {
  if (x >= 1000) return Math.round(x / 100) * 100;
  if (x >= 100) return Math.round(x / 10) * 10;
  if (x >= 10) return Math.round(x);
  return Math.max(1, Math.round(x));
}

const round = (x, digits) => Number(x.toFixed(digits));

/** Places for `count` goals: one period per goal, spread over the periods of a horizon. */
function spreadOverPeriods(random, count, periods, first) {
  const weights = periods.map((p) => {
    const covered = (p.end - Math.max(p.start, first) + 1) / (p.end - p.start + 1);
    return covered * random.real(0.6, 1.4);
  });
  const shares = apportion(count, weights);
  return periods.flatMap((period, i) => Array.from({ length: shares[i] }, () => period));
}

export const goalsDomain = {
  name: "goals",
  tables: ["goals", "goal_milestones", "goal_values", "goal_progress_log"],

  generate({ random, timeline, volumes, newId }) {
    const { today, first } = timeline;
    const levelCounts = apportion(
      volumes.goals,
      LEVELS.map((level) => LEVEL_SHARES[level]),
    );

    /** Goals in generation order, with their period and the facts the other tables need. */
    const plans = [];
    LEVELS.forEach((level, depth) => {
      let periods;
      if (level === "decade") {
        periods = Array.from({ length: levelCounts[depth] }, () => {
          // Long-term goals are set early and then now and then again.
          const created = first + Math.floor(random.next() ** 1.6 * (today - first));
          const years = random.int(1, 10);
          const due = random.chance(0.7) ? addYears(created, years) : dayOfYearEnd(created, years);
          return { start: created, end: due };
        });
      } else {
        periods = spreadOverPeriods(random, levelCounts[depth], timeline[`${level}s`], first);
      }
      for (const period of periods) plans.push(planGoal(random, level, period, timeline));
    });

    assignParents(random, plans);

    const goals = plans.map((plan) => goalRow(plan, newId));
    // Goals deleted by the user: month goals without children; their rows stay in the table.
    const deletedCount = Math.round(volumes.goals * 0.02);
    for (let i = 0; i < deletedCount; i += 1) {
      const period = random.pick(timeline.months);
      const plan = planGoal(random, "month", period, timeline, "manual");
      plan.deleted = Math.min(today, plan.created + random.int(1, 20));
      goals.push(goalRow(plan, newId));
    }

    const goal_values = valuesFor(random, plans, volumes.goal_values, today, newId);
    const goal_milestones = milestonesFor(random, plans, volumes.goal_milestones, today, newId);
    const goal_progress_log = progressLogFor(random, plans, goal_values, goal_milestones, today);
    return { goals, goal_milestones, goal_values, goal_progress_log };
  },
};

/** 31 December of the year `years` after the year of `day`. */
function dayOfYearEnd(day, years) {
  return monthStart(yearMonth(day).year + years + 1, 0) - 1;
}

function planGoal(random, level, period, timeline, forcedKind) {
  const { today, first } = timeline;
  const kind = forcedKind ?? random.weighted(KIND_WEIGHTS[level]);
  const templates = TEMPLATES[kind];
  const template = templates[random.weighted(Object.fromEntries(templates.map((t, i) => [i, AREA_WEIGHTS[t.area]])))];
  // Targets are stated per month and grow with the goal's horizon.
  const scale = Math.max(1, Math.round((period.end - period.start + 1) / 30.4));

  // Month, quarter and year goals are planned a few days ahead or in their first days.
  const created =
    level === "decade"
      ? period.start
      : Math.min(today, Math.max(first, period.start + random.int(-12, level === "month" ? 4 : 15)));
  const ended = period.end < today;
  const status = ended
    ? random.weighted({ done: 70, dropped: 18, active: 7, paused: 5 })
    : random.weighted({ active: 86, paused: 9, done: 5 });
  const { year } = yearMonth(period.end);

  let target = null;
  let start = null;
  if (template.month !== undefined) target = niceNumber(template.month * scale * random.real(0.7, 1.3));
  if (template.target !== undefined) {
    start = template.start;
    target = template.target;
  }
  const goalType = { auto: "classic", manual: "classic", linked: "classic" }[kind] ?? kind;
  // The day the goal reached its status; an active goal is still running.
  const lastDay = Math.min(today, period.end);
  const settled =
    status === "active" || status === "paused"
      ? lastDay
      : Math.min(today, created + Math.max(1, Math.round((period.end - created) * random.real(0.5, 1.1))));
  return {
    level,
    kind,
    template,
    goalType,
    area: template.area,
    title: template.text.replace("{t}", formatTarget(target)).replace("{year}", String(year)),
    period,
    created,
    createdMinutes: random.int(6 * 60, 23 * 60),
    settled,
    status,
    due: level !== "decade" && random.chance(0.05) ? null : period.end,
    target,
    start,
    description: random.chance(0.25) ? DESCRIPTIONS[template.area] : null,
    reason:
      status === "dropped" || (status === "paused" && random.chance(0.4)) ? random.pick(DROP_REASONS) : null,
    achievable: random.chance(0.6) ? 1 : 0,
    manual: kind === "manual" ? (status === "done" ? 100 : random.int(0, 18) * 5) : null,
    // How far a goal that is not done got, for its values and log.
    reach: status === "done" ? random.real(1, 1.15) : random.real(0.15, 0.95),
    parentPlan: null,
    deleted: null,
  };
}

/** As a person types it: "12 500", "800". */
function formatTarget(target) {
  if (target === null) return "";
  return target >= 10000 ? String(target).replace(/\B(?=(\d{3})+$)/g, " ") : String(target);
}

const HIGHER = { year: ["decade"], quarter: ["year", "decade"], month: ["quarter", "year"] };

/** Links goals to a live goal of a higher level whose period covers theirs, mostly the same area. */
function assignParents(random, plans) {
  const byLevel = Object.fromEntries(LEVELS.map((level) => [level, plans.filter((p) => p.level === level)]));
  const linkChance = { year: 0.75, quarter: 0.8, month: 0.72 };
  for (const plan of plans) {
    if (plan.level === "decade" || !random.chance(linkChance[plan.level])) continue;
    const mid = Math.floor((plan.period.start + plan.period.end) / 2);
    for (const level of HIGHER[plan.level]) {
      const covering = byLevel[level].filter(
        (p) => p.period.start <= mid && mid <= p.period.end && p.created <= plan.created + 30,
      );
      if (covering.length === 0) continue;
      const sameArea = covering.filter((p) => p.area === plan.area);
      plan.parentPlan = random.pick(sameArea.length > 0 && random.chance(0.85) ? sameArea : covering);
      break;
    }
  }
}

/** Plans come top-down, so a parent has taken its id before any child asks for it. */
function goalRow(plan, newId) {
  const createdAt = timestamp(plan.created, plan.createdMinutes);
  plan.id ??= newId(epochMs(plan.created, plan.createdMinutes));
  const updated = plan.deleted ?? Math.max(plan.created, plan.settled);
  const linked = plan.kind === "linked";
  return {
    id: plan.id,
    parent_id: plan.parentPlan?.id ?? null,
    level: plan.level,
    title: plan.title,
    description: plan.description,
    area: plan.area,
    metric_unit: plan.template.unit ?? null,
    start_value: plan.start,
    target_value: plan.target,
    current_value: linked ? linkedCurrent(plan) : null,
    due_date: plan.due === null ? null : dateText(plan.due),
    status: plan.status,
    status_reason: plan.reason,
    progress_mode: { manual: "manual", linked: "linked" }[plan.kind] ?? "auto",
    progress_manual: plan.manual,
    linked_metric: linked ? plan.template.metric : null,
    achievable_confirmed: plan.achievable,
    sort: 0,
    created_at: createdAt,
    updated_at: updated === plan.created ? createdAt : timestamp(updated, 20 * 60),
    deleted_at: plan.deleted === null ? null : timestamp(plan.deleted, 20 * 60),
    goal_type: plan.goalType,
  };
}

/** The value the last refresh stored (the host recomputes it for active goals on every read). */
function linkedCurrent(plan) {
  if (plan.template.metric === "weight") return round(plan.start + (plan.target - plan.start) * plan.reach, 2);
  return round(plan.target * plan.reach, 2);
}

function valuesFor(random, plans, volume, today, newId) {
  const goals = plans.filter((p) => p.goalType === "target" || p.goalType === "average");
  const days = (p) => Math.max(1, p.settled - p.created + 1);
  const counts = apportion(
    volume,
    goals.map((p) => days(p) * random.real(0.5, 1.5)),
  );
  const rows = [];
  goals.forEach((plan, i) => {
    const n = counts[i];
    const span = days(plan);
    const perValue = (plan.target * plan.reach) / Math.max(1, n);
    const pushValue = (day, deleted) => {
      const minutes = random.int(15 * 60, 20 * 60);
      const value =
        plan.goalType === "target"
          ? round(Math.max(0.1, perValue * random.real(0.6, 1.4)), plan.target >= 100 ? 0 : 1)
          : round(
              plan.start + (plan.target - plan.start) * Math.min(1.1, plan.reach * random.real(0.7, 1.3)),
              plan.target >= 100 ? 0 : 1,
            );
      rows.push({
        id: newId(epochMs(day, minutes)),
        goal_id: plan.id,
        date: dateText(day),
        value,
        note: random.chance(0.12) ? random.pick(NOTES) : null,
        created_at: timestamp(day, minutes),
        updated_at: timestamp(day, minutes),
        deleted_at: deleted ? timestamp(Math.min(today, day + random.int(0, 3)), 21 * 60) : null,
      });
    };
    // Several values may share a day when a goal has more values than days.
    for (let k = 0; k < n; k += 1) pushValue(plan.created + Math.floor(((k + random.next()) * span) / n), false);
    // Now and then a value is typed wrong and deleted.
    if (random.chance(0.2)) pushValue(plan.created + random.int(0, span - 1), true);
  });
  return rows;
}

function milestonesFor(random, plans, volume, today, newId) {
  const goals = plans.filter((p) => p.goalType === "milestones");
  const counts = apportion(
    volume,
    goals.map(() => random.real(3, 12)),
  );
  const rows = [];
  goals.forEach((plan, i) => {
    const n = counts[i];
    const doneCount = plan.status === "done" ? n : Math.floor(n * Math.min(1, plan.reach));
    const steps = random.sample(MILESTONE_STEPS.length, Math.min(n, MILESTONE_STEPS.length));
    for (let k = 0; k < n; k += 1) {
      const created = plan.created + random.int(0, 2);
      const minutes = plan.createdMinutes + k;
      const doneDay = Math.min(
        today,
        Math.max(created, plan.created + Math.round(((k + 1) / n) * (plan.settled - plan.created))),
      );
      const done = k < doneCount;
      const title = MILESTONE_STEPS[steps[k % steps.length]] + (k >= steps.length ? ` (${k + 1})` : "");
      rows.push({
        id: newId(epochMs(created, minutes)),
        goal_id: plan.id,
        title,
        done: done ? 1 : 0,
        sort: k + 1,
        created_at: timestamp(created, minutes),
        updated_at: done ? timestamp(doneDay, 19 * 60) : timestamp(created, minutes),
        deleted_at: null,
      });
    }
    // A step planned and then thrown out keeps its position reserved.
    if (random.chance(0.2)) {
      const minutes = plan.createdMinutes + n;
      rows.push({
        id: newId(epochMs(plan.created, minutes)),
        goal_id: plan.id,
        title: "Лишний шаг",
        done: 0,
        sort: n + 1,
        created_at: timestamp(plan.created, minutes),
        updated_at: timestamp(plan.created, minutes),
        deleted_at: timestamp(Math.min(today, plan.created + 1), 21 * 60),
      });
    }
  });
  return rows;
}

/**
 * One row per goal and day on which its progress moved: the days values were logged or steps
 * ticked, the day it was settled, and now and then a day in between; progress only grows,
 * ending where the goal got to.
 */
function progressLogFor(random, plans, values, milestones, today) {
  const activityDays = new Map();
  const note = (goalId, date) => {
    if (!activityDays.has(goalId)) activityDays.set(goalId, new Set());
    activityDays.get(goalId).add(date);
  };
  for (const v of values) if (v.deleted_at === null) note(v.goal_id, v.date);
  for (const m of milestones) if (m.done === 1) note(m.goal_id, m.updated_at.slice(0, 10));

  const rows = [];
  for (const plan of plans) {
    const days = activityDays.get(plan.id) ?? new Set();
    const extra = random.int(1, 4);
    for (let k = 0; k < extra; k += 1) days.add(dateText(random.int(plan.created, plan.settled)));
    days.add(dateText(plan.created));
    days.add(dateText(Math.min(today, plan.settled)));
    const sorted = [...days].sort().slice(-60);
    const final = plan.status === "done" ? 100 : Math.min(100, plan.reach * 100);
    sorted.forEach((date, k) => {
      rows.push({
        goal_id: plan.id,
        date,
        progress: k === 0 ? 0 : round((final * k) / (sorted.length - 1), 1),
      });
    });
  }
  return rows;
}
