import { builtinProducts } from "./builtinCatalogue";
import { normalizeName } from "./names";

/**
 * Recognises a food named in free text ("гречка варёная 200 г", "глазунья из двух яиц") among
 * known names. Pure and synchronous; the built-in list is split into stems once.
 *
 * Invariants:
 * - A score is 0…3 (2.5 for a synonym hit); only a score above 0 selects a candidate.
 * - Candidates are taken in the given order; a later one wins only with a higher score, or at a
 *   tie of exactly 2 with more words in its name.
 */

const STOP_WORDS = new Set(
  (
    "кусок кусочек куска кусочка порция порцию порции тарелка тарелку стакан стакана чашка " +
    "чашку банка банку пачка пачку шт штука штуки штук г гр грамм граммов мл ккал кал немного " +
    "чуть один одна одно два две три пол половина половинку большой большая маленький " +
    "маленькая с со и на в без из по"
  ).split(" "),
);

/** The meaningful words of a text: no quantities, containers, fillers or numbers. */
export function foodWords(text: string): string[] {
  return normalizeName(text)
    .replace(/[^a-zа-я0-9%]+/g, " ")
    .split(" ")
    .filter((word) => word.length >= 2 && !STOP_WORDS.has(word) && !/^[0-9]/.test(word));
}

/** 5 and 6 letters keep 4, 7 keep 5, 8 or more keep 6; short words are their own stem. */
export function stemOf(word: string): string {
  if (word.length <= 4) return word;
  return word.slice(0, Math.max(4, Math.min(word.length - 2, 6)));
}

const stemsOf = (text: string) => foodWords(text).map(stemOf);

const stemsMatch = (a: string, b: string) => a.startsWith(b) || b.startsWith(a);

function scoreStems(text: readonly string[], candidate: readonly string[]): number {
  if (text.length === 0 || candidate.length === 0) return 0;
  const textCovered = text.every((t) => candidate.some((c) => stemsMatch(t, c)));
  const candidateCovered = candidate.every((c) => text.some((t) => stemsMatch(t, c)));
  if (textCovered && candidateCovered) return 3;
  if (candidateCovered) return 2;
  if (textCovered) return 1;
  return 0;
}

/** 3 both ways, 2 when the candidate's words are all in the text, 1 the other way round. */
export function matchScore(text: string, candidateName: string): number {
  return scoreStems(stemsOf(text), stemsOf(candidateName));
}

const START = "(?:^| )";
const END = "(?: |$)";
const EGG = "(?:яйц|яичк)\\S*";

/** Everyday names of built-in foods whose words differ from the catalogue's, in testing order. */
const SYNONYMS: readonly { pattern: RegExp; canonical: string }[] = [
  {
    pattern: new RegExp(
      `${START}(?:глазунь|яичниц)|${START}${EGG} жар|${START}жар\\S* (?:яйц|яичк)`,
    ),
    canonical: "яичница",
  },
  {
    pattern: new RegExp(`${START}${EGG} (?:вар|всмятку${END})|${START}вар\\S* (?:яйц|яичк)`),
    canonical: "яйцо куриное вареное",
  },
  { pattern: new RegExp(`${START}картошк\\S* фри${END}`), canonical: "картофель фри" },
  {
    pattern: new RegExp(`${START}(?:картошк|картофел)\\S* (?:пюре${END}|толчен)`),
    canonical: "картофельное пюре",
  },
  { pattern: new RegExp(`${START}шаверм`), canonical: "шаурма с курицей" },
  {
    pattern: new RegExp(
      `${START}кофе (?:черн|американо${END}|эспрессо${END})|${START}(?:американо|эспрессо)${END}`,
    ),
    canonical: "кофе черный без сахара",
  },
];

/** The canonical name of the first synonym rule the normalised text meets, or null. */
export function synonymOf(normalizedText: string): string | null {
  return SYNONYMS.find((rule) => rule.pattern.test(normalizedText))?.canonical ?? null;
}

interface PreparedCandidate<T> {
  item: T;
  stems: readonly string[];
}

function bestOf<T>(
  text: string,
  candidates: Iterable<PreparedCandidate<T>>,
  strict: boolean,
): { item: T; score: number } | null {
  const t = normalizeName(text);
  const textStems = stemsOf(t);
  const canonical = synonymOf(t);
  const canonicalStems = canonical === null ? null : stemsOf(canonical);
  let best: { item: T; score: number; words: number } | null = null;
  for (const candidate of candidates) {
    let score = scoreStems(textStems, candidate.stems);
    if (strict && score === 2 && candidate.stems.length < 2) score = 0;
    if (canonicalStems !== null && scoreStems(canonicalStems, candidate.stems) === 3) {
      score = Math.max(score, 2.5);
    }
    const words = candidate.stems.length;
    const wins =
      best === null
        ? score > 0
        : score > best.score || (score === 2 && best.score === 2 && words > best.words);
    if (wins) best = { item: candidate.item, score, words };
  }
  return best === null ? null : { item: best.item, score: best.score };
}

/** The candidate whose name best matches the text, with its score; null when none scores. */
export function bestFoodMatch<T>(
  text: string,
  candidates: readonly T[],
  nameOf: (candidate: T) => string,
  strict = false,
): { item: T; score: number } | null {
  return bestOf(
    text,
    candidates.map((item) => ({ item, stems: stemsOf(nameOf(item)) })),
    strict,
  );
}

export function matchFoodName<T>(
  text: string,
  candidates: readonly T[],
  nameOf: (candidate: T) => string,
  strict = false,
): T | null {
  return bestFoodMatch(text, candidates, nameOf, strict)?.item ?? null;
}

export interface BuiltinMatch {
  id: string;
  name: string;
  kcal_100: number;
}

const preparedBuiltins: readonly PreparedCandidate<BuiltinMatch>[] = builtinProducts.map(
  (product) => ({
    item: { id: product.id, name: product.name, kcal_100: product.kcal_100 },
    stems: stemsOf(product.name),
  }),
);

/** The built-in product a free text names, strictly matched; null for an empty text. */
export function matchBuiltinProduct(text: string): BuiltinMatch | null {
  if (normalizeName(text) === "") return null;
  return bestOf(text, preparedBuiltins, true)?.item ?? null;
}

/** As `matchBuiltinProduct`, with the score (for tests and the bot's confidence). */
export function scoreBuiltinProduct(text: string): { item: BuiltinMatch; score: number } | null {
  if (normalizeName(text) === "") return null;
  return bestOf(text, preparedBuiltins, true);
}
