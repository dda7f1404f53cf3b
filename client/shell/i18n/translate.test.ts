import { describe, expect, it } from "vitest";
import { settingDefaults } from "@data/settings/defaults";
import { translateName } from "./builtinNames";
import { createTranslator } from "./translate";

const ru = {
  update: { available: "Доступна версия {version}" },
  only: { russian: "Только по-русски" },
  section: { nested: { leaf: "лист" } },
};
const en = {
  update: { available: "Version {version} is available" },
  section: "not an object",
};

describe("translate", () => {
  const { translateDynamic: tr } = createTranslator("en", en, ru);

  it.each([
    ["update.available", undefined, "Version {version} is available"],
    ["update.available", { version: "0.20.0" }, "Version 0.20.0 is available"],
    ["update.available", { other: 1 }, "Version {version} is available"],
    ["only.russian", undefined, "Только по-русски"],
    ["section.nested.leaf", undefined, "лист"],
    ["section", undefined, "not an object"],
    ["missing.key", undefined, "missing.key"],
    ["update", undefined, "update"],
    ["constructor", undefined, "constructor"],
  ])("%s with %j gives %s", (key, params, expected) => {
    expect(tr(key, params)).toBe(expected);
  });

  it("replaces every occurrence and converts values to text", () => {
    const translator = createTranslator("ru", { a: "{n} и {n}, {ok}" }, {});
    expect(translator.translateDynamic("a", { n: 3, ok: false })).toBe("3 и 3, false");
  });
});

describe("built-in names", () => {
  it.each([
    ["Продукты", "pl", "Zakupy spożywcze"],
    ["Продукты дома", "pl", "Продукты дома"],
    ["Продукты", "ru", "Продукты"],
    ["тренировка", "de", "Training"],
  ] as const)("%s in %s shows as %s", (name, locale, expected) => {
    expect(translateName(name, locale)).toBe(expected);
  });
});

describe("default words the person did not type", () => {
  it("translates every default diary tag and emotion into each language", () => {
    const words = [
      ...settingDefaults["support.activity_tags"],
      ...settingDefaults["support.emotions"],
    ];
    for (const locale of ["en", "pl", "de"] as const) {
      const untranslated = words.filter((word) => translateName(word, locale) === word);
      expect(untranslated, locale).toEqual([]);
    }
  });
});
