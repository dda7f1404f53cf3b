import type { MessageKey, MessageParams } from "@shell/i18n/catalogue";
import { categoryName } from "../categoryChoices";
import type { Category, Kind, StatementRule } from "../model";
import { type ColumnMap, detectColumns, type StatementField, withColumn } from "./columns";
import { StatementRefused } from "./limits";
import { declinedRowCount, statementLines } from "./lines";
import { type PreviewLine, previewLines } from "./preview";

/**
 * What the import dialog holds between choosing a file and importing it: the file's rows with
 * the detected header row (fixed) and the column map (the user's to correct), plus the categories
 * the user picked by hand for single lines. Everything shown is recomputed from these, so a
 * corrected column or a new rule takes effect at once.
 */

/** The banks the dialog names as typical sources. */
export const STATEMENT_BANKS = [
  "Т-Банк",
  "Сбер",
  "Альфа-Банк",
  "Беларусбанк",
  "БНБ-Банк",
  "Приорбанк",
  "PKO BP",
  "mBank",
].join(", ");

/** Lines listed in the preview; the rest are counted. */
export const PREVIEW_SHOWN = 12;

/** The picker's file types. */
export const STATEMENT_ACCEPT = ".csv,.txt,.xlsx";

export interface LoadedStatement {
  fileName: string;
  rows: string[][];
  headerRow: number;
  map: ColumnMap;
}

export function loadStatement(fileName: string, rows: string[][]): LoadedStatement {
  return { fileName, rows, ...detectColumns(rows) };
}

export function withCorrectedColumn(
  loaded: LoadedStatement,
  field: StatementField,
  column: number | null,
): LoadedStatement {
  return { ...loaded, map: withColumn(loaded.map, field, column) };
}

/** Line reference → the category the user chose for that line. */
export type CategoryChoices = ReadonlyMap<string, string>;

/**
 * The lines with their categories: a hand-picked category wins while it is live and of the
 * line's kind; otherwise the rules and the guess decide.
 */
export function statementPreview(
  loaded: LoadedStatement,
  categories: readonly Category[],
  rules: readonly StatementRule[],
  mainCurrency: string,
  chosen: CategoryChoices = new Map(),
): PreviewLine[] {
  const lines = statementLines(loaded.rows, loaded.headerRow, loaded.map);
  const preview = previewLines(lines, categories, rules, mainCurrency);
  if (chosen.size === 0) return preview;
  const byId = new Map(
    categories.filter((c) => !c.archived && !c.deleted_at).map((c) => [c.id, c]),
  );
  return preview.map((item) => {
    const id = chosen.get(item.ref);
    const category = id === undefined ? undefined : byId.get(id);
    return category && category.kind === item.line.kind ? { ...item, category } : item;
  });
}

/** The operations left out because the bank declined them or they failed. */
export function declinedCount(loaded: LoadedStatement): number {
  return declinedRowCount(loaded.rows, loaded.headerRow, loaded.map);
}

/** The lines listed and how many more there are. */
export function previewPage(preview: readonly PreviewLine[]): {
  shown: readonly PreviewLine[];
  more: number;
} {
  return {
    shown: preview.slice(0, PREVIEW_SHOWN),
    more: Math.max(0, preview.length - PREVIEW_SHOWN),
  };
}

export function kindSign(kind: Kind): string {
  return kind === "income" ? "+" : "−";
}

/** A rule's category choice: the kind's sign, a space and the name. */
export function ruleCategoryLabel(category: Category): string {
  return `${kindSign(category.kind)} ${categoryName(category)}`;
}

/** A rule's pattern as stored, or null when there is nothing to store. */
export function rulePattern(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

/**
 * Why a file could not be read. A file refused for its size or shape says why in the user's
 * words; the workbook reader's own texts are English internals ("invalid zip data"), so any other
 * .xlsx failure is told as "not a workbook".
 */
export function readFailureText(
  fileName: string,
  failure: unknown,
  translate: (key: MessageKey, params?: MessageParams) => string,
): string {
  if (failure instanceof StatementRefused) return translate(failure.key, failure.params);
  if (fileName.toLowerCase().endsWith(".xlsx")) return translate("finance.import.notWorkbook");
  return failure instanceof Error ? failure.message : String(failure);
}
