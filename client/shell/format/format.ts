import { roundHalfUp } from "@data/numbers";
import { localeTag } from "@shell/i18n/translate";

/**
 * Display formatting for the active interface language.
 *
 * Invariants:
 * - Numbers and money follow Russian conventions in every language: decimal comma, and groups of
 *   three separated by U+00A0 NO-BREAK SPACE, so "30 000 $" never breaks across lines. U+00A0
 *   rather than the narrow U+202F: it is as wide as the space people type, so a figure copied
 *   into a field reads back the same, and it is Russian's own grouping sign in the locale data,
 *   which the engines already produce (the separator is still set here, not left to the engine).
 * - Dates, month and weekday names follow the interface language (its locale tag).
 * - Day texts are calendar days: they are formatted in UTC so no zone can shift them.
 */

const NUMBER_LOCALE = "ru-RU";
export const GROUP_SEPARATOR = "\u00a0";

const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(minimumFractionDigits: number, maximumFractionDigits: number) {
  const key = `${minimumFractionDigits}:${maximumFractionDigits}`;
  let format = numberFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(NUMBER_LOCALE, {
      minimumFractionDigits,
      maximumFractionDigits,
      useGrouping: true,
    });
    numberFormats.set(key, format);
  }
  return format;
}

export interface NumberFormatOptions {
  /** At most this many decimals (rounded half up); 2 by default. */
  maximumFractionDigits?: number;
  /** At least this many decimals; 0 by default. */
  minimumFractionDigits?: number;
}

/** "1 234 567,89", "-3,5": the product's number format in every interface language. */
export function formatNumber(value: number, options: NumberFormatOptions = {}): string {
  const max = options.maximumFractionDigits ?? 2;
  const min = Math.min(options.minimumFractionDigits ?? 0, max);
  const parts = numberFormat(min, max).formatToParts(roundHalfUp(value, max));
  return parts
    .map((part) => {
      if (part.type === "group") return GROUP_SEPARATOR;
      if (part.type === "decimal") return ",";
      if (part.type === "minusSign") return "-";
      return part.value;
    })
    .join("");
}

/** A currency's minor digits and the mark shown after the amount. */
export interface CurrencyDisplay {
  minorDigits: number;
  symbol: string;
}

/**
 * An amount kept in minor units ("amount_minor") shown in its currency: 3000000 with two minor
 * digits and "$" gives "30 000,00 $". The division is done on the digits, not in floating point,
 * so six minor digits stay exact.
 */
export function formatMoney(amountMinor: number, currency: CurrencyDisplay): string {
  if (!Number.isSafeInteger(amountMinor)) throw new RangeError(`Not minor units: ${amountMinor}`);
  const digits = currency.minorDigits;
  const sign = amountMinor < 0 ? "-" : "";
  const text = String(Math.abs(amountMinor)).padStart(digits + 1, "0");
  const whole = text.slice(0, text.length - digits);
  const fraction = text.slice(text.length - digits);
  const grouped = formatNumber(Number(whole), { maximumFractionDigits: 0 });
  const amount = digits > 0 ? `${grouped},${fraction}` : grouped;
  return `${sign}${amount}${GROUP_SEPARATOR}${currency.symbol}`;
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();

function dateFormat(tag: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${tag}|${JSON.stringify(options)}`;
  let format = dateFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(tag, { ...options, timeZone: "UTC" });
    dateFormats.set(key, format);
  }
  return format;
}

function utcDate(day: string): Date | null {
  const match = /^(\d{4})-(\d{2})(?:-(\d{2}))?$/.exec(day);
  if (!match) return null;
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3] ?? 1)));
  return Number.isNaN(date.getTime()) ? null : date;
}

export type DateStyle = "short" | "long" | "dayMonth";

const DATE_STYLES: Record<DateStyle, Intl.DateTimeFormatOptions> = {
  short: { day: "numeric", month: "short", year: "numeric" },
  long: { day: "numeric", month: "long", year: "numeric" },
  dayMonth: { day: "numeric", month: "long" },
};

/** A `YYYY-MM-DD` day in the interface language ("5 Mar 2025"); other texts are shown as they are. */
export function formatDate(day: string, style: DateStyle = "short", tag = localeTag()): string {
  return formatDayParts(day, DATE_STYLES[style], tag);
}

/** A `YYYY-MM-DD` day written with the given parts, in the interface language. */
export function formatDayParts(
  day: string,
  parts: Intl.DateTimeFormatOptions,
  tag = localeTag(),
): string {
  const date = utcDate(day);
  return date ? dateFormat(tag, parts).format(date) : day;
}

/** A `YYYY-MM` month with its year ("March 2025", "март 2025 г."). */
export function formatMonth(month: string, tag = localeTag()): string {
  const date = utcDate(month);
  return date ? dateFormat(tag, { month: "long", year: "numeric" }).format(date) : month;
}

/** The month's name on its own, as a heading or a column title shows it ("März", "март"). */
export function monthName(month: number, width: "long" | "short" = "long", tag = localeTag()) {
  return dateFormat(tag, { month: width }).format(new Date(Date.UTC(2000, month - 1, 1)));
}

/** The weekday of a day ("Monday", "пн"). */
export function formatWeekday(day: string, width: "long" | "short" = "short", tag = localeTag()) {
  return formatDayParts(day, { weekday: width }, tag);
}
