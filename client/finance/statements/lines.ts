import type { Currency } from "../currencies";
import type { Kind } from "../model";
import type { ColumnMap } from "./columns";

/**
 * Statement rows to import lines. Amounts come in every national notation (1 234,56; 1.234,56;
 * 1,234.56; (500,00)), dates as texts or spreadsheet serial days. A row without a readable date
 * or with no non-zero amount is not a transaction (balances, subtotals, footers) and is dropped.
 */

export interface ImportLine {
  date: string;
  kind: Kind;
  /** Positive, in major units. */
  amount: number;
  /** Null: the main currency. */
  currency: Currency | null;
  description: string;
  bankCategory: string | null;
}

const CURRENCY_CODES: Readonly<Record<string, Currency>> = {
  RUB: "RUB",
  RUR: "RUB",
  "₽": "RUB",
  РУБ: "RUB",
  BYN: "BYN",
  BYR: "BYN",
  USD: "USD",
  EUR: "EUR",
  PLN: "PLN",
  USDT: "USDT",
};

export function readStatementCurrency(cell: string | undefined): Currency | null {
  return CURRENCY_CODES[(cell ?? "").trim().toUpperCase()] ?? null;
}

const NOISE = /[\s\u00a0\u202f₽$€]|руб\.?|byn|rub|pln|zł|usd|eur/giu;
const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

export function parseStatementAmount(text: string | undefined): number | null {
  if (!text) return null;
  let compact = text.replace(NOISE, "").replace(/\u2212/g, "-");
  const negative = compact.startsWith("(") && compact.endsWith(")");
  if (negative) compact = compact.slice(1, -1);
  compact = /,\d{1,2}$/.test(compact)
    ? compact.replace(/\./g, "").replace(",", ".")
    : compact.replace(/,/g, "");
  if (!NUMBER.test(compact)) return null;
  const value = Number(compact);
  if (!Number.isFinite(value)) return null;
  return negative ? -Math.abs(value) : value;
}

const SERIAL_EPOCH = Date.UTC(1899, 11, 30);
const DAY_MS = 86_400_000;

function isoDate(year: number, month: number, day: number): string | null {
  const time = new Date(Date.UTC(2000, month - 1, day));
  time.setUTCFullYear(year);
  // Rejects 31.02 and month 13 instead of rolling them into the next month.
  if (time.getUTCMonth() !== month - 1 || time.getUTCDate() !== day) return null;
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

function serialDate(serial: number): string | null {
  if (!Number.isFinite(serial)) return null;
  const time = new Date(SERIAL_EPOCH + Math.floor(serial) * DAY_MS);
  if (Number.isNaN(time.getTime())) return null;
  return time.toISOString().slice(0, 10);
}

export function parseStatementDate(cell: string | number | null | undefined): string | null {
  if (cell === null || cell === undefined) return null;
  if (typeof cell === "number") return serialDate(cell);
  const text = cell.trim();
  if (text === "") return null;
  if (/^\d{5}(?:\.\d+)?$/.test(text)) return serialDate(Number(text));
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (iso) return isoDate(Number(iso[1]), Number(iso[2]), Number(iso[3]));
  const dayFirst = /^(\d{1,2})[./](\d{1,2})[./](\d{2,4})(?!\d)/.exec(text);
  if (dayFirst) {
    const year = dayFirst[3] ?? "";
    return isoDate(
      Number(year.length === 2 ? `20${year}` : year),
      Number(dayFirst[2]),
      Number(dayFirst[1]),
    );
  }
  return null;
}

function cellAt(row: readonly string[], column: number | null): string | undefined {
  return column === null ? undefined : row[column];
}

function signedValue(row: readonly string[], map: ColumnMap): number | null {
  const amount = () => parseStatementAmount(cellAt(row, map.amount));
  if (map.income === null && map.expense === null) return amount();
  const income = Math.abs(parseStatementAmount(cellAt(row, map.income)) ?? 0);
  const expense = Math.abs(parseStatementAmount(cellAt(row, map.expense)) ?? 0);
  const value = income - expense;
  return value === 0 && map.amount !== null ? amount() : value;
}

/**
 * Word stems of a status cell saying the bank did not carry the operation out (declined, failed,
 * cancelled), in the languages of the statements we read; ё is read as е.
 */
const DECLINED_STEMS = [
  "fail",
  "declin",
  "reject",
  "cancel",
  "error",
  "отклон",
  "отказ",
  "не выполн",
  "неуспеш",
  "ошибк",
  "отмен",
  "odrzuc",
  "odmow",
  "odmów",
  "anulow",
  "nieudan",
  "abgelehnt",
  "fehlgeschlagen",
  "storniert",
  "abgebrochen",
];

/** True when a status cell says the operation did not happen, so it is no spending or income. */
export function isDeclinedStatus(cell: string | undefined): boolean {
  if (cell === undefined) return false;
  const text = cell.trim().toLowerCase().replace(/ё/g, "е");
  return text !== "" && DECLINED_STEMS.some((stem) => text.includes(stem));
}

/** Rows that would be lines but whose status column says declined or failed. */
export function declinedRowCount(
  rows: readonly (readonly string[])[],
  headerRow: number,
  map: ColumnMap,
): number {
  if (map.status === null) return 0;
  let count = 0;
  for (const row of rows.slice(headerRow + 1)) {
    if (!isDeclinedStatus(cellAt(row, map.status))) continue;
    const value = parseStatementDate(cellAt(row, map.date)) === null ? null : signedValue(row, map);
    if (value !== null && value !== 0) count++;
  }
  return count;
}

export function statementLines(
  rows: readonly (readonly string[])[],
  headerRow: number,
  map: ColumnMap,
): ImportLine[] {
  const lines: ImportLine[] = [];
  for (const row of rows.slice(headerRow + 1)) {
    const date = parseStatementDate(cellAt(row, map.date));
    if (date === null) continue;
    // A declined or failed card operation moved no money.
    if (isDeclinedStatus(cellAt(row, map.status))) continue;
    const value = signedValue(row, map);
    if (value === null || value === 0) continue;
    const bankCategory = cellAt(row, map.category)?.trim();
    lines.push({
      date,
      kind: value < 0 ? "expense" : "income",
      amount: Math.abs(value),
      currency: readStatementCurrency(cellAt(row, map.currency)),
      description: cellAt(row, map.description)?.trim() ?? "",
      bankCategory: bankCategory ? bankCategory : null,
    });
  }
  return lines;
}
