import { expect, it } from "vitest";
import de from "@shell/locales/de.json";
import en from "@shell/locales/en.json";
import pl from "@shell/locales/pl.json";
import ru from "@shell/locales/ru.json";
import { createTranslator } from "@shell/i18n/translate";

const translators = {
  ru: createTranslator("ru", ru, ru),
  en: createTranslator("en", en, ru),
  pl: createTranslator("pl", pl, ru),
  de: createTranslator("de", de, ru),
};

it.each([
  ["ru", 1, "Календарь выгружен: 1 событие"],
  ["ru", 3, "Календарь выгружен: 3 события"],
  ["ru", 12, "Календарь выгружен: 12 событий"],
  ["en", 1, "Calendar exported: 1 event"],
  ["pl", 1, "Kalendarz wyeksportowany: 1 wydarzenie"],
  ["pl", 2, "Kalendarz wyeksportowany: 2 wydarzenia"],
  ["pl", 5, "Kalendarz wyeksportowany: 5 wydarzeń"],
  ["de", 7, "Kalender exportiert: 7 Termine"],
] as const)("%s: an export of %d events is counted in the language's plural", (code, n, text) => {
  expect(translators[code].translate("calendar.ics.exported", { n })).toBe(text);
  expect(translators[code].translate("calendar.ics.imported", { n })).toContain(
    text.slice(text.indexOf(": ") + 2),
  );
});

it("a file that repeats too often names the count with its word", () => {
  const text = (code: keyof typeof translators, n: number) =>
    translators[code].translate("calendar.ics.tooDense", { title: "X", n, limit: 24 });
  expect(text("ru", 2)).toContain("до 2 раза в день");
  expect(text("ru", 25)).toContain("до 25 раз в день");
  expect(text("pl", 30)).toContain("do 30 razy dziennie");
  expect(text("en", 1)).toContain("up to 1 time a day");
});
