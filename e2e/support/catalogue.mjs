// The interface's message catalogues, so tests find controls by the texts users see.
import { readFile } from "node:fs/promises";

export async function loadCatalogue(code) {
  return JSON.parse(await readFile(new URL(`../../client/shell/locales/${code}.json`, import.meta.url), "utf8"));
}

export const ru = await loadCatalogue("ru");

const CATEGORY_ORDER = ["zero", "one", "two", "few", "many", "other"];

/**
 * A catalogue text with its placeholders filled as the interface fills them, plural choices
 * `{n|form|…}` included (forms in CLDR category order for `localeTag`).
 */
export function fillText(text, params, localeTag = "ru-RU") {
  const rules = new Intl.PluralRules(localeTag);
  const categories = CATEGORY_ORDER.filter((c) => rules.resolvedOptions().pluralCategories.includes(c));
  return text
    .replace(/\{(\w+)\|([^{}]*)\}/g, (whole, name, forms) => {
      if (!(name in params)) return whole;
      const list = forms.split("|");
      return list[categories.indexOf(rules.select(Number(params[name])))] ?? list.at(-1);
    })
    .replace(/\{(\w+)\}/g, (whole, name) => (name in params ? String(params[name]) : whole));
}
