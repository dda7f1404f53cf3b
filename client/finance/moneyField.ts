import { parseDecimal, decimalConventionOf, type DecimalFailure } from "@data/numbers";
import { numberFieldMessage } from "@shell/format/numberField";
import { currentLocale, t } from "@shell/i18n/translate";
import { MoneyError, parseMoney } from "./money";

/**
 * A money field's text read as a person typed it in the interface language. The shared number
 * reader decides what the separators mean (and refuses "1,500" in English or "1.500" in German
 * as ambiguous, as every number field does); the digits then go to `parseMoney`, so no amount
 * passes through a binary fraction.
 */

export type MoneyFieldResult =
  | { ok: true; minor: number }
  | { ok: false; failure: DecimalFailure | "not_money" | "not_positive" };

const SPACES = /[\s\u00a0\u202f\u2009]+/g;

/** The typed text with the language's grouping signs removed and a point as decimal sign. */
function canonicalDigits(text: string, language: string): string {
  const compact = text
    .replace(SPACES, "")
    .replace(/[\u2212\u2013]/g, "-")
    .replace(/^\+/, "");
  const group = decimalConventionOf(language).groupSign;
  const commas = compact.split(",").length - 1;
  const dots = compact.split(".").length - 1;
  if (group !== null) {
    const other = group === "," ? "." : ",";
    const groups = group === "," ? commas : dots;
    // The reader accepted the text, so a grouping sign that occurs more than once, or before the
    // other sign, groups thousands.
    if (groups > 1 || (groups === 1 && compact.includes(other))) {
      return compact.split(group).join("").replace(other, ".");
    }
  }
  return compact.replace(",", ".");
}

export function readMoneyField(
  text: string,
  currency: string,
  language: string = currentLocale(),
): MoneyFieldResult {
  const read = parseDecimal(text, language);
  if (!read.ok) return { ok: false, failure: read };
  try {
    const minor = parseMoney(canonicalDigits(text, language), currency);
    return minor > 0 ? { ok: true, minor } : { ok: false, failure: "not_positive" };
  } catch (error) {
    // Too many fraction digits for the currency, or beyond the largest amount.
    if (!(error instanceof MoneyError)) throw error;
    return { ok: false, failure: "not_money" };
  }
}

/** The text a refused money field shows under it. */
export function moneyFieldMessage(result: Extract<MoneyFieldResult, { ok: false }>): string {
  const { failure } = result;
  if (typeof failure === "object" && failure.reason === "ambiguous_separator") {
    return numberFieldMessage(failure);
  }
  return t("finance.badAmount");
}

/** Minor units of a positive amount typed in the interface language, else null. */
export function readPositiveMoney(text: string, currency: string): number | null {
  const result = readMoneyField(text, currency);
  return result.ok ? result.minor : null;
}
