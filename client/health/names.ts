/**
 * Food and type names as search compares them.
 *
 * Invariant: `normalizeName` is the function that filled `name_search` of every stored product
 * and dish (the catalogue migrations use a copy of it), so a change here needs a migration.
 */

/** Lower case (locale-independent), ё folded into е, runs of white space as one space, trimmed. */
export function normalizeName(text: string): string {
  return text.toLowerCase().replaceAll("ё", "е").replace(/\s+/g, " ").trim();
}

const TOKEN_SEPARATORS = /[\s,()«»"-]+/;

/**
 * The word-prefix test: every word of the query begins at least one token of the candidate, in
 * any order ("гре ва" finds "Гречка варёная", "речка" does not). An empty query matches all.
 */
export function nameMatches(candidate: string, query: string): boolean {
  const q = normalizeName(query);
  if (q === "") return true;
  const tokens = normalizeName(candidate)
    .split(TOKEN_SEPARATORS)
    .filter((token) => token !== "");
  return q.split(" ").every((word) => tokens.some((token) => token.startsWith(word)));
}
