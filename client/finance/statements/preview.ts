import { normalizeName } from "@data/names";
import { guessCategory } from "../guessCategory";
import { toMinor } from "../money";
import type { Category, StatementRule } from "../model";
import { matchRule } from "../recurrence";
import type { ImportLine } from "./lines";

/**
 * What an import would add: every line with its category, its amount in minor units and the
 * reference that makes a second import of the same statement add nothing.
 */

/**
 * "imp:" + date + ":" + a 32-bit string hash (base 36) of date, kind, amount and description.
 * Stored in `origin_ref`, so the text must never change for a given line.
 */
export function importRef(line: ImportLine): string {
  const text = `${line.date}|${line.kind}|${String(line.amount)}|${line.description}`;
  let hash = 0;
  for (const character of text) {
    hash = (Math.imul(hash, 31) + character.charCodeAt(0)) | 0;
  }
  return `imp:${line.date}:${(hash >>> 0).toString(36)}`;
}

const WORD_BREAKS = /[\s,.;:/«»"()-]+/u;
const FALLBACK_NAMES = ["прочее", "other", "inne"];

/** Categories are the live, non-archived ones; rules in creation order. */
export function lineCategory(
  line: ImportLine,
  categories: readonly Category[],
  rules: readonly StatementRule[],
): Category | null {
  const ruled = matchRule(rules, line.description);
  const byRule = categories.find((c) => c.id === ruled && c.kind === line.kind);
  if (byRule) return byRule;
  const words = [
    ...(line.bankCategory === null ? [] : [line.bankCategory]),
    ...line.description.split(WORD_BREAKS).filter((word) => word !== ""),
  ];
  return (
    guessCategory(categories, line.kind, words) ??
    categories.find(
      (c) => c.kind === line.kind && FALLBACK_NAMES.includes(normalizeName(c.name)),
    ) ??
    null
  );
}

export interface PreviewLine {
  line: ImportLine;
  category: Category | null;
  currency: string;
  amountMinor: number;
  ref: string;
}

/** The lines the import would book: a line without a category is listed but not booked. */
export function previewLines(
  lines: readonly ImportLine[],
  categories: readonly Category[],
  rules: readonly StatementRule[],
  mainCurrency: string,
): PreviewLine[] {
  const live = categories.filter((c) => !c.archived && !c.deleted_at);
  return lines.map((line) => {
    const currency = line.currency ?? mainCurrency;
    return {
      line,
      category: lineCategory(line, live, rules),
      currency,
      amountMinor: toMinor(line.amount, currency),
      ref: importRef(line),
    };
  });
}

export interface ImportPlan {
  /** To add, in statement order, each with a category and at least one minor unit. */
  add: (PreviewLine & { category: Category })[];
  /** Already in the ledger (deleted rows included), or a repeat of an earlier line here. */
  duplicates: number;
  /** No category, or an amount that rounds to nothing in its currency. */
  skipped: number;
}

/** Splits the preview against the references the ledger already holds. */
export function planImport(
  preview: readonly PreviewLine[],
  existingRefs: ReadonlySet<string>,
): ImportPlan {
  const seen = new Set(existingRefs);
  const plan: ImportPlan = { add: [], duplicates: 0, skipped: 0 };
  for (const item of preview) {
    const { category } = item;
    if (category === null || item.amountMinor < 1) {
      plan.skipped++;
    } else if (seen.has(item.ref)) {
      plan.duplicates++;
    } else {
      seen.add(item.ref);
      plan.add.push({ ...item, category });
    }
  }
  return plan;
}
