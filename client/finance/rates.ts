import { minorDigits } from "./currencies";

/**
 * The exchange-rate table and conversion through USD.
 *
 * Invariants:
 * - A rate is units of a currency per 1 USD on a date; only rates above zero are kept.
 * - Each currency's dates are kept sorted ascending, one rate per date (a later `add` of the same
 *   date replaces it), so a lookup is a bisection.
 * - A rate is never taken from a date later than the one asked for: before a currency's first
 *   rate there is no rate at all.
 * - USD and USDT are 1 per USD on every date.
 */
/** A `YYYY-MM-DD` day as a number in the same order, read from the characters (no parsing). */
function dayKey(date: string): number {
  const digit = (at: number) => date.charCodeAt(at) - 48;
  const year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  return year * 512 + (digit(5) * 10 + digit(6)) * 32 + digit(8) * 10 + digit(9);
}

interface QuoteRates {
  /** Day keys, ascending, and the date texts and rates at the same positions. */
  keys: number[];
  dates: string[];
  rates: number[];
}

export class RateTable {
  private readonly quotes = new Map<string, QuoteRates>();

  add(date: string, quote: string, rate: number): void {
    if (!(rate > 0) || !Number.isFinite(rate)) return;
    let rates = this.quotes.get(quote);
    if (!rates) {
      rates = { keys: [], dates: [], rates: [] };
      this.quotes.set(quote, rates);
    }
    const key = dayKey(date);
    const at = firstNotBefore(rates.keys, key);
    if (rates.keys[at] === key) {
      rates.rates[at] = rate;
    } else {
      rates.keys.splice(at, 0, key);
      rates.dates.splice(at, 0, date);
      rates.rates.splice(at, 0, rate);
    }
  }

  /** Units of `currency` per 1 USD valid on `date`, or null without a rate on or before it. */
  usdRate(currency: string, date: string): number | null {
    if (currency === "USD" || currency === "USDT") return 1;
    const at = this.validIndex(currency, date);
    return at === null ? null : (this.quotes.get(currency)?.rates[at] ?? null);
  }

  /** The date of the rate `usdRate` takes; null for USD, USDT and without a rate. */
  usdRateDate(currency: string, date: string): string | null {
    if (currency === "USD" || currency === "USDT") return null;
    const at = this.validIndex(currency, date);
    return at === null ? null : (this.quotes.get(currency)?.dates[at] ?? null);
  }

  private validIndex(currency: string, date: string): number | null {
    const rates = this.quotes.get(currency);
    if (!rates) return null;
    // The first index whose day is after `date`; the rate before it is the one valid then.
    const at = firstNotBefore(rates.keys, dayKey(date) + 1);
    return at === 0 ? null : at - 1;
  }

  /** The greatest last date over all currencies, or null for an empty table. */
  latestDate(): string | null {
    let latest: string | null = null;
    for (const { dates } of this.quotes.values()) {
      const last = dates[dates.length - 1];
      if (last !== undefined && (latest === null || last > latest)) latest = last;
    }
    return latest;
  }
}

/** The first index whose key is not below `key` (the length when none). */
function firstNotBefore(keys: readonly number[], key: number): number {
  let low = 0;
  let high = keys.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((keys[middle] as number) < key) low = middle + 1;
    else high = middle;
  }
  return low;
}

export interface RateRow {
  date: string;
  quote: string;
  rate: number;
}

export function rateTableOf(rows: Iterable<RateRow>): RateTable {
  const table = new RateTable();
  for (const row of rows) table.add(row.date, row.quote, row.rate);
  return table;
}

/**
 * `amountMinor` of `from` in minor units of `to`, through USD at the rates of `date`; null when
 * either currency has no rate on or before that date. Halves round up.
 */
export function convert(
  amountMinor: number,
  from: string,
  to: string,
  date: string,
  rates: RateTable,
): number | null {
  if (from === to) return amountMinor;
  const a = rates.usdRate(from, date);
  const b = rates.usdRate(to, date);
  if (a === null || b === null) return null;
  const value = (amountMinor / 10 ** minorDigits(from) / a) * b * 10 ** minorDigits(to);
  return Math.floor(value + 0.5);
}

/**
 * Whether converting from `from` to `to` on `date` takes a rate the person entered; `own` holds
 * "date quote" of each such rate.
 */
export function takesOwnRate(
  from: string,
  to: string,
  date: string,
  rates: RateTable,
  own: ReadonlySet<string>,
): boolean {
  if (from === to || own.size === 0) return false;
  return [from, to].some((quote) => {
    const rateDate = rates.usdRateDate(quote, date);
    return rateDate !== null && own.has(`${rateDate} ${quote}`);
  });
}

export interface MoneyItem {
  kind: "income" | "expense";
  amount_minor: number;
  currency: string;
  date: string;
}

export interface Totals {
  income: number;
  expense: number;
  balance: number;
  /** Items left out of the sums for want of a rate. */
  missingFx: number;
  /** Items left out because the sum with them would pass the largest exact amount. */
  tooLarge: number;
}

/**
 * `sum + value` when the result is still an exact amount (a safe integer), else null: a sum is
 * never shown rounded, and an amount that cannot be added is counted instead.
 */
export function addExactly(sum: number, value: number): number | null {
  const next = sum + value;
  return Number.isSafeInteger(value) && Number.isSafeInteger(next) ? next : null;
}

/**
 * Income, expenses and balance in minor units of `main`; items without a rate, and items that
 * would take a sum beyond the exact range, are counted, not summed.
 */
export function totals(items: readonly MoneyItem[], main: string, rates: RateTable): Totals {
  let income = 0;
  let expense = 0;
  let missingFx = 0;
  let tooLarge = 0;
  for (const item of items) {
    const value = convert(item.amount_minor, item.currency, main, item.date, rates);
    if (value === null) {
      missingFx += 1;
      continue;
    }
    const next = addExactly(item.kind === "income" ? income : expense, value);
    if (next === null) tooLarge += 1;
    else if (item.kind === "income") income = next;
    else expense = next;
  }
  // Both sums lie in [0, 2^53 − 1], so their difference is exact too.
  return { income, expense, balance: income - expense, missingFx, tooLarge };
}

/** The currencies and dates whose missing rate keeps items out of the sums, earliest first. */
export function missingRates(
  items: readonly MoneyItem[],
  main: string,
  rates: RateTable,
): { quote: string; date: string }[] {
  const missing = new Map<string, { quote: string; date: string }>();
  for (const item of items) {
    for (const quote of [item.currency, main]) {
      if (rates.usdRate(quote, item.date) !== null) continue;
      missing.set(`${item.date} ${quote}`, { quote, date: item.date });
    }
  }
  return [...missing.values()].sort((a, b) =>
    a.date === b.date ? a.quote.localeCompare(b.quote) : a.date.localeCompare(b.date),
  );
}

/** Rates as the server answers them: rows whose rate is not a positive number are dropped. */
export function readServerRates(answer: unknown): { date: string; quote: string; rate: string }[] {
  const list =
    answer !== null && typeof answer === "object" && "rates" in answer
      ? (answer as { rates: unknown }).rates
      : null;
  if (!Array.isArray(list)) return [];
  const rows: { date: string; quote: string; rate: string }[] = [];
  for (const item of list as unknown[]) {
    if (item === null || typeof item !== "object") continue;
    const { date, quote, rate } = item as Record<string, unknown>;
    const text = typeof rate === "number" ? String(rate) : rate;
    if (typeof date !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(date)) continue;
    if (typeof quote !== "string" || !/^[A-Z]{3,4}$/.test(quote)) continue;
    if (typeof text !== "string" || !/^\d+(\.\d+)?$/.test(text.trim()) || !(Number(text) > 0)) {
      continue;
    }
    rows.push({ date, quote, rate: text.trim() });
  }
  return rows;
}
