/**
 * The category of a transaction given as free text ("такси 350"): by the category names first,
 * then by word stems, then "Прочее".
 */

import { normalizeName } from "@data/names";

/** Stems, matched at the start of a word, and the (normalised) category name they point to. */
const KEYWORDS: readonly (readonly [readonly string[], string])[] = [
  [
    [
      "такси",
      "метро",
      "автобус",
      "бензин",
      "топливо",
      "азс",
      "парковк",
      "проезд",
      "каршеринг",
      "электричк",
      "транспорт",
    ],
    "транспорт",
  ],
  [
    ["кофе", "ресторан", "обед", "ужин", "завтрак", "доставк", "пицц", "бар", "фастфуд", "кафе"],
    "кафе",
  ],
  [["магазин", "супермаркет", "еда", "продукт"], "продукты"],
  [["аптек", "лекарств", "врач", "анализ", "стоматолог"], "здоровье"],
  [["квартир", "аренд", "коммуналк", "жкх", "свет", "газ"], "жилье"],
  [["телефон", "интернет", "мобильн", "телеком"], "связь"],
  [["зал", "фитнес", "абонемент", "бассейн", "тренер"], "спорт"],
  [["кино", "театр", "концерт", "игр", "подписк"], "развлечения"],
  [["курс", "книг", "учеб", "школ"], "образование"],
  [["одежд", "обув", "куртк"], "одежда"],
  [["подар"], "подарки"],
  [["кредит", "ипотек", "рассрочк"], "кредиты"],
  [["зарплат", "зп", "аванс", "оклад"], "зарплата"],
  [["заказ", "клиент", "проект"], "фриланс"],
  [["дивиденд", "купон", "вклад", "процент"], "инвестиции"],
];

export interface GuessableCategory {
  kind: string;
  name: string;
  archived: boolean;
  deleted_at?: string | null;
}

export function guessCategory<C extends GuessableCategory>(
  categories: readonly C[],
  kind: string,
  words: readonly string[],
): C | null {
  const candidates = categories
    .filter((c) => c.kind === kind && !c.archived && !c.deleted_at)
    .map((category) => ({ category, name: normalizeName(category.name) }));
  const named = (name: string) => candidates.find((c) => c.name === name)?.category;
  for (const word of words) {
    const w = normalizeName(word);
    if (w.length < 3) continue;
    const exact = named(w);
    if (exact) return exact;
    const prefix = candidates.find((c) => c.name.startsWith(w) || w.startsWith(c.name));
    if (prefix) return prefix.category;
    const row = KEYWORDS.find(([stems]) => stems.some((stem) => w.startsWith(stem)));
    const byStem = row ? named(row[1]) : undefined;
    if (byStem) return byStem;
  }
  return named("прочее") ?? candidates[0]?.category ?? null;
}
