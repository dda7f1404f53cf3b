import { describe, expect, it } from "vitest";
import { parseQuickEntry, type EntryLanguage, type ParsedEntry } from "./quickEntry";

const FRIDAY = "2026-11-27";
const MONDAY_30_NOV = "2026-11-30";

const entry = (fields: Partial<ParsedEntry>): ParsedEntry => ({
  title: "",
  due_date: null,
  due_time: null,
  priority: 0,
  ...fields,
});

describe("quick entry in Russian", () => {
  it.each<[string, string, ParsedEntry]>([
    [
      "Позвонить маме завтра в 15:00 !2",
      FRIDAY,
      entry({ title: "Позвонить маме", due_date: "2026-11-28", due_time: "15:00", priority: 2 }),
    ],
    // Without a year a passed day is next year's; with a year it is taken as written.
    ["отчёт 25.11", MONDAY_30_NOV, entry({ title: "Отчёт", due_date: "2027-11-25" })],
    ["отчёт 30.11", MONDAY_30_NOV, entry({ title: "Отчёт", due_date: "2026-11-30" })],
    ["отчёт 5.1.2020", MONDAY_30_NOV, entry({ title: "Отчёт", due_date: "2020-01-05" })],
    ["отчёт 29.02", "2027-03-01", entry({ title: "Отчёт", due_date: "2028-02-29" })],
    // A day that does not exist is not a date.
    ["отчёт 31.02 срочно", FRIDAY, entry({ title: "Отчёт 31.02 срочно" })],
    // The weekday is strictly after today: a Friday entry made on a Friday is a week later.
    ["купить хлеб в пятницу", FRIDAY, entry({ title: "Купить хлеб", due_date: "2026-12-04" })],
    ["купить хлеб в субботу", FRIDAY, entry({ title: "Купить хлеб", due_date: "2026-11-28" })],
    ["встреча во вторник", FRIDAY, entry({ title: "Встреча", due_date: "2026-12-01" })],
    ["пн спортзал", FRIDAY, entry({ title: "Спортзал", due_date: "2026-11-30" })],
    // "в" goes only when it stands right before the weekday.
    ["сходить в банк ВС", FRIDAY, entry({ title: "Сходить в банк", due_date: "2026-11-29" })],
    ["в 9:05 встреча", FRIDAY, entry({ title: "Встреча", due_date: FRIDAY, due_time: "09:05" })],
    ["Встреча В 7:30", FRIDAY, entry({ title: "Встреча", due_date: FRIDAY, due_time: "07:30" })],
    ["завтра", FRIDAY, entry({ title: "", due_date: "2026-11-28" })],
    ["сегодня отчёт", FRIDAY, entry({ title: "Отчёт", due_date: FRIDAY })],
    ["отчёт послезавтра", FRIDAY, entry({ title: "Отчёт", due_date: "2026-11-29" })],
    ["завтражды", FRIDAY, entry({ title: "Завтражды" })],
  ])("%s (on %s)", (text, today, parsed) => {
    expect(parseQuickEntry(text, today)).toEqual(parsed);
  });

  it.each<[string, number, string]>([
    ["a !", 2, "A"],
    ["a !!", 3, "A"],
    ["a !!!", 3, "A"],
    ["a !1", 1, "A"],
    ["a !!3", 3, "A"],
    ["!1 a", 1, "A"],
    ["a!2 b", 0, "A!2 b"],
    ["a !!!! b", 0, "A !!!! b"],
    ["a !4 b", 0, "A !4 b"],
  ])("priority in %j is %d", (text, priority, title) => {
    expect(parseQuickEntry(text, FRIDAY)).toMatchObject({ priority, title });
  });

  it.each<[string, string | null, string]>([
    ["a 23:59", "23:59", "A"],
    ["a 0:00", "00:00", "A"],
    ["a 24:00", null, "A 24:00"],
    ["a 12:60", null, "A 12:60"],
    ["a12:30", null, "A12:30"],
  ])("time in %j is %s", (text, time, title) => {
    expect(parseQuickEntry(text, FRIDAY)).toMatchObject({ due_time: time, title });
  });

  it("lets a later date step override an earlier one and skips weekdays once a date is known", () => {
    expect(parseQuickEntry("сегодня завтра отчёт", FRIDAY).due_date).toBe("2026-11-28");
    expect(parseQuickEntry("завтра 01.12 отчёт", FRIDAY).due_date).toBe("2026-12-01");
    expect(parseQuickEntry("завтра в пятницу", FRIDAY)).toEqual(
      entry({ title: "В пятницу", due_date: "2026-11-28" }),
    );
  });

  it("takes the first match of a step and leaves the rest in the title", () => {
    expect(parseQuickEntry("10:00 или 11:00", FRIDAY)).toMatchObject({
      due_time: "10:00",
      title: "Или 11:00",
    });
    expect(parseQuickEntry("пт или сб", FRIDAY)).toMatchObject({
      due_date: "2026-12-04",
      title: "Или сб",
    });
  });

  it("ignores words of other languages when the interface speaks Russian", () => {
    expect(parseQuickEntry("call mom tomorrow", FRIDAY, "ru")).toEqual(
      entry({ title: "Call mom tomorrow" }),
    );
  });
});

describe("quick entry in the interface language", () => {
  it.each<[EntryLanguage, string, ParsedEntry]>([
    [
      "en",
      "Call mom tomorrow at 15:00 !2",
      entry({ title: "Call mom", due_date: "2026-11-28", due_time: "15:00", priority: 2 }),
    ],
    ["en", "report today", entry({ title: "Report", due_date: FRIDAY })],
    ["en", "report the day after tomorrow", entry({ title: "Report", due_date: "2026-11-29" })],
    ["en", "gym on Monday", entry({ title: "Gym", due_date: "2026-11-30" })],
    ["en", "gym fri", entry({ title: "Gym", due_date: "2026-12-04" })],
    ["en", "sit in the sun", entry({ title: "Sit in the sun" })],
    ["pl", "raport jutro", entry({ title: "Raport", due_date: "2026-11-28" })],
    ["pl", "raport dziś", entry({ title: "Raport", due_date: FRIDAY })],
    ["pl", "raport pojutrze", entry({ title: "Raport", due_date: "2026-11-29" })],
    ["pl", "basen we środę", entry({ title: "Basen", due_date: "2026-12-02" })],
    ["pl", "basen w piątek", entry({ title: "Basen", due_date: "2026-12-04" })],
    ["de", "Bericht morgen", entry({ title: "Bericht", due_date: "2026-11-28" })],
    ["de", "Bericht Übermorgen", entry({ title: "Bericht", due_date: "2026-11-29" })],
    ["de", "Bericht heute", entry({ title: "Bericht", due_date: FRIDAY })],
    ["de", "Arzt um 9:15", entry({ title: "Arzt", due_date: FRIDAY, due_time: "09:15" })],
    ["pl", "lekarz o 9:15", entry({ title: "Lekarz", due_date: FRIDAY, due_time: "09:15" })],
    ["de", "Sport am Sonntag", entry({ title: "Sport", due_date: "2026-11-29" })],
    // Russian words keep working in every language.
    ["de", "Bericht завтра", entry({ title: "Bericht", due_date: "2026-11-28" })],
  ])("%s: %s", (language, text, parsed) => {
    expect(parseQuickEntry(text, FRIDAY, language)).toEqual(parsed);
  });
});
