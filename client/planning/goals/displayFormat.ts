/** Dates follow the interface language; numbers use Russian conventions in every language. */

const shortDateFormats = new Map<string, Intl.DateTimeFormat>();

/** "5 Mar 2025" style: day, abbreviated month and year of a `YYYY-MM-DD` date, in `localeTag`. */
export function formatShortDate(date: string, localeTag: string): string {
  const [year, month, day] = date.split("-").map(Number);
  if (!year || !month || !day) return date;
  let format = shortDateFormats.get(localeTag);
  if (!format) {
    format = new Intl.DateTimeFormat(localeTag, {
      day: "numeric",
      month: "short",
      year: "numeric",
      timeZone: "UTC",
    });
    shortDateFormats.set(localeTag, format);
  }
  return format.format(new Date(Date.UTC(year, month - 1, day)));
}

const numberFormat = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });

/** Space as thousands separator and a decimal comma, whatever the interface language. */
export function formatNumber(value: number): string {
  return numberFormat.format(value);
}
