// Three small businesses kept for the whole ten years: monthly revenue and cost totals, the six
// default cost categories plus one of each business's own, experiments and journal notes.
// Invariants: exactly 3 businesses in RUB, EUR and USD; 21 cost categories (6 defaults and one
// own each); 1,800 live records (every month of the ten years: one revenue and four costs per
// business, a few months of each business at a loss); 30 experiments (10 per business, the
// newest still running); 150 journal notes (50 per business); nothing dated after `today`.
import { dateText, timestamp } from "../calendar.mjs";

const BUSINESSES = [
  { title: "Кофейня у парка", currency: "RUB", revenue: [350_000, 900_000], own: "Кофе и молоко" },
  { title: "Studio Łódź", currency: "EUR", revenue: [4_000, 12_000], own: "Software" },
  { title: "Online course", currency: "USD", revenue: [1_500, 9_000], own: "Hosting" },
];
const DEFAULT_CATEGORIES = ["Закупка", "Зарплаты", "Аренда", "Реклама", "Налоги", "Прочее"];
const HYPOTHESES = [
  "Соседи будут заказывать с доставкой",
  "Подписка на месяц продаётся лучше разовых покупок",
  "Скидка в будни поднимет выручку утром",
  "Реклама у блогеров окупится за месяц",
  "Клиенты готовы платить на 10 % больше",
];
const NOTES = [
  "Поговорил с тремя постоянными клиентами: просят больше десертов.",
  "Поставщик поднял цены, ищем замену.",
  "Провели акцию, выручка в выходные выросла.",
  "Nowy klient z Gdańska, rozmowa o współpracy.",
  "Решили не нанимать второго сотрудника до весны.",
];

export const businessDomain = {
  name: "business",
  tables: [
    "businesses",
    "business_cost_categories",
    "business_records",
    "business_experiments",
    "journal_entries",
  ],

  generate({ random, timeline, newId }) {
    const { today, first, months } = timeline;
    const createdAt = timestamp(first, 9 * 60);
    const businesses = [];
    const business_cost_categories = [];
    const business_records = [];
    const business_experiments = [];
    const journal_entries = [];

    for (const [index, spec] of BUSINESSES.entries()) {
      const id = newId(Date.parse(createdAt) + index);
      const killDay = today + random.int(20, 120);
      businesses.push({
        id,
        title: spec.title,
        currency: spec.currency,
        from_startup_id: null,
        status: "active",
        kill_criteria: index === 2 ? "200 платящих студентов" : null,
        kill_date: index === 2 ? dateText(killDay) : null,
        created_at: createdAt,
        updated_at: createdAt,
        deleted_at: null,
      });
      const categoryIds = [];
      for (const [position, name] of [...DEFAULT_CATEGORIES, spec.own].entries()) {
        const at = timestamp(first, 9 * 60 + position + 1);
        const categoryId = newId(Date.parse(at) + index);
        categoryIds.push(categoryId);
        business_cost_categories.push({
          id: categoryId,
          business_id: id,
          name,
          archived: position === 5 && index === 1 ? 1 : 0,
          created_at: at,
          updated_at: at,
          deleted_at: null,
        });
      }

      // Growth over the years, with a slump now and then that makes a month a loss.
      for (const [monthIndex, month] of months.entries()) {
        const text = dateText(month.start).slice(0, 7);
        const growth = 0.6 + (monthIndex / months.length) * 0.8;
        const revenue = Math.round(random.real(...spec.revenue) * growth);
        const costShare = random.chance(0.08) ? random.real(1.05, 1.4) : random.real(0.45, 0.9);
        const costTotal = revenue * costShare;
        const entered = timestamp(Math.min(today, month.end), 20 * 60 + index);
        const record = (kind, amount, categoryId, comment) => ({
          id: newId(Date.parse(entered) + business_records.length),
          business_id: id,
          month: text,
          kind,
          amount_minor: Math.max(1, Math.round(amount * 100)),
          category_id: categoryId,
          comment,
          created_at: entered,
          updated_at: entered,
          deleted_at: null,
        });
        business_records.push(record("revenue", revenue, null, random.chance(0.2) ? "итого за месяц" : null));
        const chosen = random.sample(categoryIds.length, 4);
        const weights = chosen.map(() => random.real(0.5, 2));
        const weightSum = weights.reduce((sum, w) => sum + w, 0);
        for (const [k, at] of chosen.entries()) {
          business_records.push(record("cost", (costTotal * weights[k]) / weightSum, categoryIds[at], null));
        }
      }

      // Experiments spread over the years, one every year or so; the newest runs still.
      for (let n = 0; n < 10; n += 1) {
        const start = first + Math.floor(((n + 0.5) / 10) * (today - first));
        const at = timestamp(start, 11 * 60 + index);
        const running = n === 9;
        business_experiments.push({
          id: newId(Date.parse(at)),
          business_id: id,
          hypothesis: random.pick(HYPOTHESES),
          experiment: random.chance(0.7) ? "Лендинг и 50 звонков" : null,
          metric: random.chance(0.8) ? "10 предзаказов" : null,
          deadline: dateText(Math.min(today + 30, start + random.int(14, 60))),
          result: running ? null : "Набрали 7 из 10",
          decision: running ? null : random.pick(["continue", "pivot", "close"]),
          created_at: at,
          updated_at: at,
          deleted_at: null,
        });
      }

      for (let n = 0; n < 50; n += 1) {
        const day = first + Math.floor(((n + random.real(0, 1)) / 50) * (today - first));
        const at = timestamp(Math.min(day, today), 21 * 60 + index);
        journal_entries.push({
          id: newId(Date.parse(at)),
          owner_type: "business",
          owner_id: id,
          date: dateText(Math.min(day, today)),
          text: random.pick(NOTES),
          tags: JSON.stringify(random.chance(0.3) ? ["клиенты"] : []),
          created_at: at,
          updated_at: at,
          deleted_at: null,
        });
      }
    }
    return { businesses, business_cost_categories, business_records, business_experiments, journal_entries };
  },
};
