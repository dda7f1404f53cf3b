/**
 * Names as the interface compares them: food and activity types in health, categories in
 * finance.
 *
 * Invariant: `normalizeName` is the function that filled `name_search` of every stored product
 * and dish (the catalogue migrations use a copy of it), so a change here needs a migration.
 */

/** Lower case (locale-independent), ё folded into е, runs of white space as one space, trimmed. */
export function normalizeName(text: string): string {
  return text.toLowerCase().replaceAll("ё", "е").replace(/\s+/g, " ").trim();
}
