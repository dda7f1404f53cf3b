import { formatNumber } from "@shell/format/format";
import type { MessageKey, MessageParams } from "@shell/i18n/catalogue";

/**
 * How big a statement may be. A statement is outside input: a damaged or hostile file must be
 * refused quickly and with little memory, before it is unpacked or read whole, instead of holding
 * the page's only thread for minutes. The figures leave room for years of an active account:
 * a busy card has a few thousand lines a year.
 */
export const STATEMENT_LIMITS = {
  /** The file as picked: 10 MB holds about 100,000 CSV lines, five times the most rows. */
  fileBytes: 10 * 1024 * 1024,
  /** Rows of the table, blank ones not counted (the header and any lines above it included). */
  rows: 20_000,
  /** Cells in one row; bank exports have up to about 30 columns. */
  columns: 100,
  /** Characters in one cell; a description is rarely longer than a few hundred. */
  cellChars: 10_000,
  /**
   * The workbook's XML parts unpacked, all together. A sheet of 20,000 rows of ten cells is about
   * 8 MB; more is refused from the sizes the archive declares, before anything is inflated.
   */
  workbookXmlBytes: 32 * 1024 * 1024,
  /** Elements inside each other in a workbook part; real ones nest about six deep. */
  xmlDepth: 64,
} as const;

export type StatementLimits = typeof STATEMENT_LIMITS;

/** A file refused for its size or shape; the message is the catalogue's, in the user's words. */
export class StatementRefused extends Error {
  constructor(
    readonly key: MessageKey,
    readonly params: MessageParams = {},
  ) {
    super(key);
    this.name = "StatementRefused";
  }
}

const MB = 1024 * 1024;

export const refuse = {
  fileTooBig: (limits: StatementLimits) =>
    new StatementRefused("finance.import.limits.fileTooBig", { mb: limits.fileBytes / MB }),
  tooManyRows: (limits: StatementLimits) =>
    new StatementRefused("finance.import.limits.tooManyRows", { n: formatNumber(limits.rows) }),
  tooManyColumns: (limits: StatementLimits) =>
    new StatementRefused("finance.import.limits.tooManyColumns", {
      n: formatNumber(limits.columns),
    }),
  cellTooLong: (limits: StatementLimits, openQuote: boolean) =>
    new StatementRefused(
      openQuote ? "finance.import.limits.quoteNotClosed" : "finance.import.limits.cellTooLong",
      { n: formatNumber(limits.cellChars) },
    ),
  workbookTooBig: (limits: StatementLimits) =>
    new StatementRefused("finance.import.limits.workbookTooBig", {
      mb: limits.workbookXmlBytes / MB,
    }),
};
