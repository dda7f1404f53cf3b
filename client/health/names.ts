/** Food and type names as search compares them. */

import { normalizeName } from "@data/names";

export { normalizeName };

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
