import type { LocaleCode } from "./locales";
import { currentLocale } from "./translate";

type Translations = Readonly<Record<Exclude<LocaleCode, "ru">, string>>;

/**
 * Russian names that migrations and first runs store in the database, with their display
 * names. User-typed names are never translated unless they equal an entry exactly.
 */
const builtinNames: ReadonlyMap<string, Translations> = new Map<string, Translations>([
  ["Жильё", { en: "Housing", pl: "Mieszkanie", de: "Wohnen" }],
  ["Продукты", { en: "Groceries", pl: "Zakupy spożywcze", de: "Lebensmittel" }],
  ["Кафе", { en: "Eating out", pl: "Kawiarnie i restauracje", de: "Essen gehen" }],
  ["Транспорт", { en: "Transport", pl: "Transport", de: "Verkehr" }],
  ["Связь", { en: "Phone & internet", pl: "Telefon i internet", de: "Telefon & Internet" }],
  ["Здоровье", { en: "Health", pl: "Zdrowie", de: "Gesundheit" }],
  ["Спорт", { en: "Sport", pl: "Sport", de: "Sport" }],
  ["Одежда", { en: "Clothing", pl: "Odzież", de: "Kleidung" }],
  ["Образование", { en: "Education", pl: "Edukacja", de: "Bildung" }],
  ["Развлечения", { en: "Entertainment", pl: "Rozrywka", de: "Freizeit" }],
  ["Подарки", { en: "Gifts", pl: "Prezenty", de: "Geschenke" }],
  ["Кредиты", { en: "Loans", pl: "Kredyty", de: "Kredite" }],
  ["Прочее", { en: "Other", pl: "Inne", de: "Sonstiges" }],
  ["Зарплата", { en: "Salary", pl: "Wynagrodzenie", de: "Gehalt" }],
  ["Фриланс", { en: "Freelance", pl: "Freelance", de: "Freelance" }],
  ["Бизнес", { en: "Business", pl: "Biznes", de: "Business" }],
  ["Инвестиции", { en: "Investments", pl: "Inwestycje", de: "Investitionen" }],
  ["Основной", { en: "Main", pl: "Główne", de: "Haupt" }],
  ["Личный", { en: "Personal", pl: "Osobisty", de: "Persönlich" }],
  ["Закупка", { en: "Purchasing", pl: "Zakupy", de: "Einkauf" }],
  ["Зарплаты", { en: "Salaries", pl: "Wynagrodzenia", de: "Gehälter" }],
  ["Аренда", { en: "Rent", pl: "Czynsz", de: "Miete" }],
  ["Реклама", { en: "Advertising", pl: "Reklama", de: "Werbung" }],
  ["Налоги", { en: "Taxes", pl: "Podatki", de: "Steuern" }],
  ["Велосипед", { en: "Cycling", pl: "Rower", de: "Radfahren" }],
  ["Йога", { en: "Yoga", pl: "Joga", de: "Yoga" }],
  ["Бег", { en: "Running", pl: "Bieganie", de: "Laufen" }],
  ["Ходьба", { en: "Walking", pl: "Chodzenie", de: "Gehen" }],
  ["Плавание", { en: "Swimming", pl: "Pływanie", de: "Schwimmen" }],
  ["спорт", { en: "sport", pl: "sport", de: "Sport" }],
  ["прогулка", { en: "walk", pl: "spacer", de: "Spaziergang" }],
  ["чтение", { en: "reading", pl: "czytanie", de: "Lesen" }],
  ["сон 7+ ч", { en: "sleep 7+ h", pl: "sen 7+ h", de: "Schlaf 7+ Std." }],
  [
    "встреча с друзьями",
    { en: "meeting friends", pl: "spotkanie z przyjaciółmi", de: "Treffen mit Freunden" },
  ],
  [
    "работа над стартапом",
    { en: "work on the startup", pl: "praca nad startupem", de: "Arbeit am Startup" },
  ],
  ["алкоголь", { en: "alcohol", pl: "alkohol", de: "Alkohol" }],
  ["тренировка", { en: "workout", pl: "trening", de: "Training" }],
  ["радость", { en: "joy", pl: "radość", de: "Freude" }],
  ["спокойствие", { en: "calm", pl: "spokój", de: "Ruhe" }],
  ["благодарность", { en: "gratitude", pl: "wdzięczność", de: "Dankbarkeit" }],
  ["усталость", { en: "tiredness", pl: "zmęczenie", de: "Müdigkeit" }],
  ["тревога", { en: "anxiety", pl: "niepokój", de: "Angst" }],
  ["грусть", { en: "sadness", pl: "smutek", de: "Traurigkeit" }],
  ["злость", { en: "anger", pl: "złość", de: "Wut" }],
  ["раздражение", { en: "irritation", pl: "irytacja", de: "Gereiztheit" }],
  ["одиночество", { en: "loneliness", pl: "samotność", de: "Einsamkeit" }],
  ["вдохновение", { en: "inspiration", pl: "inspiracja", de: "Inspiration" }],
  ["Разговор", { en: "Conversation", pl: "Rozmowa", de: "Gespräch" }],
  ["Отношения", { en: "Relationships", pl: "Związek", de: "Beziehung" }],
  ["Друзья", { en: "Friends", pl: "Przyjaciele", de: "Freunde" }],
  ["Путешествия", { en: "Travel", pl: "Podróże", de: "Reisen" }],
]);

/** The display name of a stored name in `locale`; names outside the table stay as stored. */
export function translateName(name: string, locale: LocaleCode = currentLocale()): string {
  if (locale === "ru") return name;
  return builtinNames.get(name)?.[locale] ?? name;
}

export function translateNames<T extends { name: string }>(
  rows: readonly T[],
  locale: LocaleCode = currentLocale(),
): T[] {
  return rows.map((row) => ({ ...row, name: translateName(row.name, locale) }));
}

/** A stored name and, for a built-in one, its names in the other languages: what search matches. */
export function namesInEveryLanguage(name: string): string[] {
  const translations = builtinNames.get(name);
  return translations ? [name, ...Object.values(translations)] : [name];
}
