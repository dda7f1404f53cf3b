import { GROUP_SEPARATOR } from "@shell/format/format";
import { minorDigits } from "./currencies";

/**
 * Money as text, both ways. Amounts are integer minor units; every step here works on digits,
 * never on binary fractions, so 0,1 + 0,2 stays 30 kopecks and six-digit USDT stays exact.
 * The repository's Russian error texts are the ones shown when a typed amount is refused.
 */

export class MoneyError extends Error {}

const SPACES = /[\s\u00a0\u202f]/g;
const SHAPE = /^(-?)(\d+)(?:\.(\d*))?$/;

/** Minor units of a typed amount: "1 234,56" RUB → 123456; throws a MoneyError when unreadable. */
export function parseMoney(text: string, currency: string): number {
  const compact = text.replace(SPACES, "").replace(",", ".");
  const match = SHAPE.exec(compact);
  if (!match) throw new MoneyError(`Неверная сумма: «${text}»`);
  const digits = minorDigits(currency);
  const fraction = match[3] ?? "";
  if (fraction.length > digits) {
    throw new MoneyError(`Слишком много знаков после запятой: «${text}»`);
  }
  const whole = BigInt(match[2] ?? "0");
  const value = whole * 10n ** BigInt(digits) + BigInt(fraction.padEnd(digits, "0") || "0");
  if (value > BigInt(Number.MAX_SAFE_INTEGER)) {
    throw new MoneyError(`Сумма слишком большая: «${text}»`);
  }
  const minor = Number(value);
  return match[1] === "-" && minor !== 0 ? -minor : minor;
}

/** Minor units of a typed amount above zero, else null. */
export function parsePositiveMoney(text: string, currency: string): number | null {
  try {
    const minor = parseMoney(text, currency);
    return minor > 0 ? minor : null;
  } catch {
    return null;
  }
}

/** The marks ru-RU puts after an amount in the standard currency format. */
const SYMBOLS: Readonly<Record<string, string>> = {
  RUB: "₽",
  BYN: "BYN",
  EUR: "€",
  USD: "$",
  PLN: "PLN",
};

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, GROUP_SEPARATOR);
}

/**
 * "1 234,56 ₽", "-5,00 $", "5,25 USDT" (two to six decimals for USDT): Russian conventions in
 * every interface language; null shows as "—".
 */
export function formatMoney(minor: number | null | undefined, currency: string): string {
  if (minor === null || minor === undefined) return "—";
  if (!Number.isSafeInteger(minor)) {
    throw new MoneyError("Сумма должна быть целым числом минимальных единиц");
  }
  const digits = minorDigits(currency);
  const text = String(Math.abs(minor)).padStart(digits + 1, "0");
  const whole = groupThousands(text.slice(0, text.length - digits));
  let fraction = text.slice(text.length - digits);
  if (currency === "USDT") fraction = fraction.replace(/0{1,4}$/, "");
  const sign = minor < 0 ? "-" : "";
  const mark = currency === "USDT" ? " USDT" : `${GROUP_SEPARATOR}${SYMBOLS[currency] ?? currency}`;
  return `${sign}${whole},${fraction}${mark}`;
}

/** major × 10^digits rounded half up: imported amounts given as decimal numbers. */
export function toMinor(major: number, currency: string): number {
  const digits = minorDigits(currency);
  // Shifting through the decimal exponent keeps 1.005 → 100.5, which a multiply would lose.
  const text = String(major);
  const shifted = text.includes("e") ? major * 10 ** digits : Number(`${text}e${digits}`);
  return Math.floor(shifted + 0.5);
}

/** A stored amount as an editable text with a decimal comma: 123450 RUB → "1234,5". */
export function minorToInput(minor: number, currency: string): string {
  const digits = minorDigits(currency);
  const text = String(Math.abs(minor)).padStart(digits + 1, "0");
  const whole = text.slice(0, text.length - digits);
  const fraction = text.slice(text.length - digits).replace(/0+$/, "");
  const sign = minor < 0 ? "-" : "";
  return fraction === "" ? `${sign}${whole}` : `${sign}${whole},${fraction}`;
}

/** Minor units as a number of major units (for charts and goal figures). */
export function minorToMajor(minor: number, currency: string): number {
  return minor / 10 ** minorDigits(currency);
}
