// The finance domain: ten years of a household ledger in three currencies.
// Invariants: exactly 30,000 live transactions (plus about 1 % soft-deleted on top), in RUB,
// EUR and USD, none after `today`; 40 live categories (the 19 defaults with their fixed ids and
// 21 of the user's own, 15 of them subcategories); 20 recurring rules; weekday rates for RUB,
// BYN, EUR and PLN per USD over the ten years (none on weekends, as a central bank publishes);
// monthly budgets for four categories over the last 12 months.
import { dateText, epochMs, timestamp } from "../calendar.mjs";

const TRANSACTIONS = 30000;

const DEFAULTS = [
  ["expense", "Жильё", "house"],
  ["expense", "Продукты", "shopping-cart"],
  ["expense", "Кафе", "coffee"],
  ["expense", "Транспорт", "bus"],
  ["expense", "Связь", "smartphone"],
  ["expense", "Здоровье", "heart-pulse"],
  ["expense", "Спорт", "dumbbell"],
  ["expense", "Одежда", "shirt"],
  ["expense", "Образование", "graduation-cap"],
  ["expense", "Развлечения", "party-popper"],
  ["expense", "Подарки", "gift"],
  ["expense", "Кредиты", "landmark"],
  ["expense", "Прочее", "circle-ellipsis"],
  ["income", "Зарплата", "briefcase"],
  ["income", "Фриланс", "laptop"],
  ["income", "Бизнес", "building-2"],
  ["income", "Инвестиции", "trending-up"],
  ["income", "Подарки", "gift"],
  ["income", "Прочее", "circle-ellipsis"],
];

// The user's own: [parent index or null, kind, name].
const OWN = [
  [1, "expense", "Супермаркет"], [1, "expense", "Рынок"], [2, "expense", "Кофе"],
  [2, "expense", "Доставка"], [3, "expense", "Такси"], [3, "expense", "Бензин"],
  [3, "expense", "Метро"], [0, "expense", "Коммуналка"], [0, "expense", "Ремонт"],
  [5, "expense", "Аптека"], [5, "expense", "Стоматолог"], [9, "expense", "Кино"],
  [9, "expense", "Подписки"], [6, "expense", "Бассейн"], [13, "income", "Премия"],
  [null, "expense", "Путешествия"], [null, "expense", "Питомцы"], [null, "expense", "Дети"],
  [null, "expense", "Хобби"], [null, "income", "Кешбэк"], [null, "income", "Аренда квартиры"],
];

// Typical amounts in roubles per expense of a category (by default index), min and max.
const EXPENSE_RANGE = {
  0: [3000, 45000], 1: [300, 6000], 2: [250, 3500], 3: [60, 2500], 4: [300, 1500],
  5: [400, 9000], 6: [500, 5000], 7: [1500, 15000], 8: [1000, 30000], 9: [300, 5000],
  10: [500, 10000], 11: [5000, 30000], 12: [100, 4000],
};
const QUOTES = { RUB: 62, BYN: 2.05, EUR: 0.88, PLN: 3.8 };

export const financeDomain = {
  name: "finance",
  tables: ["fin_categories", "fin_accounts", "fin_transactions", "fx_rates", "fin_recurring", "fin_budgets"],

  generate({ random, timeline, newId }) {
    const { today, first, months } = timeline;
    const created = timestamp(first, 9 * 60);
    const fin_categories = DEFAULTS.map(([kind, name, icon], index) => ({
      id: `def-cat-${index}`, kind, parent_id: null, name, icon, color: null, sort: index,
      archived: 0, created_at: created, updated_at: created, deleted_at: null,
    }));
    const categoryDraw = random.fork("categories");
    for (const [parent, kind, name] of OWN) {
      const day = first + categoryDraw.int(0, 700);
      fin_categories.push({
        id: newId(epochMs(day, 600)), kind, parent_id: parent === null ? null : `def-cat-${parent}`,
        name, icon: null, color: categoryDraw.pick([null, "#2a78d6", "#eb6834", "#1baf7a", "#6250d6"]),
        sort: 999, archived: 0, created_at: timestamp(day, 600), updated_at: timestamp(day, 600), deleted_at: null,
      });
    }
    const fin_accounts = [{
      id: "def-acc-main", name: "Основной", currency: "RUB", archived: 0, sort: 0,
      created_at: created, updated_at: created, deleted_at: null,
    }];

    // Rates: a slow random walk per currency, published on weekdays only.
    const fx_rates = [];
    const rateDraw = random.fork("rates");
    const level = { ...QUOTES };
    for (let day = first; day <= today; day += 1) {
      const weekday = (day + 4) % 7; // 0 = Sunday
      for (const quote of Object.keys(level)) {
        level[quote] *= 1 + rateDraw.real(-0.006, 0.0062);
        if (weekday === 0 || weekday === 6) continue;
        fx_rates.push({ date: dateText(day), base: "USD", quote, rate: level[quote].toFixed(4) });
      }
    }

    const byKind = (kind) => fin_categories.filter((c) => c.kind === kind);
    const expenseIds = byKind("expense").map((c) => c.id);
    const incomeIds = byKind("income").map((c) => c.id);
    const rangeOf = (id) => {
      const category = fin_categories.find((c) => c.id === id);
      const index = Number((category.parent_id ?? category.id).replace("def-cat-", ""));
      return EXPENSE_RANGE[index] ?? [300, 8000];
    };
    const ranges = new Map(expenseIds.map((id) => [id, rangeOf(id)]));
    const rubPerUnit = { RUB: 1, EUR: QUOTES.RUB / QUOTES.EUR, USD: QUOTES.RUB };

    const fin_transactions = [];
    const txDraw = random.fork("transactions");
    const perMonth = TRANSACTIONS / months.length;
    let made = 0;
    for (const [index, month] of months.entries()) {
      const target = Math.round(perMonth * (index + 1)) - made;
      const last = Math.min(month.end, today);
      for (let i = 0; i < target; i += 1) {
        const day = txDraw.int(month.start, last);
        const minutes = txDraw.int(7 * 60, 23 * 60);
        const income = txDraw.chance(0.08);
        const currency = txDraw.weighted({ RUB: 70, EUR: 20, USD: 10 });
        const category = income ? txDraw.pick(incomeIds) : txDraw.pick(expenseIds);
        const [min, max] = income ? [10000, 150000] : ranges.get(category);
        const minor = Math.max(1, Math.round((txDraw.real(min, max) / rubPerUnit[currency]) * 100));
        fin_transactions.push({
          id: newId(epochMs(day, minutes)), kind: income ? "income" : "expense",
          amount_minor: minor, currency, date: dateText(day), category_id: category,
          account_id: "def-acc-main", source: null,
          comment: txDraw.chance(0.4) ? txDraw.pick(["кафе у дома", "такси домой", "продукты на неделю", "подарок маме", "обед", "аптека", "заказ клиента"]) : null,
          origin: "manual", origin_ref: null,
          created_at: timestamp(day, minutes), updated_at: timestamp(day, minutes),
          deleted_at: txDraw.chance(0.01) ? timestamp(day, minutes + 5) : null,
        });
        if (fin_transactions.at(-1).deleted_at === null) made += 1;
        else i -= 1;
      }
    }

    const fin_recurring = [];
    const ruleDraw = random.fork("recurring");
    const titles = ["Аренда", "Интернет", "Телефон", "Netflix", "Спортзал", "Кредит", "Страховка", "Музыка",
      "Облако", "Зарплата", "Аренда гаража", "Коммуналка", "Няня", "Курсы английского", "Газета",
      "Парковка", "Домен", "VPN", "Благотворительность", "Копилка"];
    for (const [index, title] of titles.entries()) {
      const period = index % 7 === 6 ? "yearly" : index % 5 === 4 ? "weekly" : "monthly";
      const anchor = today - ruleDraw.int(30, 2000);
      const next = today + ruleDraw.int(-3, 25);
      fin_recurring.push({
        id: newId(epochMs(anchor, 500)), kind: title === "Зарплата" ? "income" : "expense", title,
        amount_minor: ruleDraw.int(300, 60000) * 100, currency: ruleDraw.weighted({ RUB: 80, EUR: 10, USD: 10 }),
        category_id: title === "Зарплата" ? "def-cat-13" : ruleDraw.pick(expenseIds), account_id: null,
        period, anchor_date: dateText(anchor), next_date: dateText(next), remind_days: ruleDraw.pick([null, 0, 1, 3]),
        active: ruleDraw.chance(0.85) ? 1 : 0, created_at: timestamp(anchor, 500), updated_at: timestamp(anchor, 500),
        deleted_at: null,
      });
    }

    const fin_budgets = [];
    for (const month of months.slice(-12)) {
      const text = dateText(month.start).slice(0, 7);
      for (const [category, amount] of [["def-cat-1", 40000], ["def-cat-2", 15000], ["def-cat-3", 8000], ["def-cat-9", 10000]]) {
        fin_budgets.push({ category_id: category, month: text, amount_minor: amount * 100, currency: "RUB" });
      }
    }
    return { fin_categories, fin_accounts, fin_transactions, fx_rates, fin_recurring, fin_budgets };
  },
};
