/**
 * The six currencies the ledger knows, in their display order, and their minor-unit digits.
 * Amounts are integer counts of minor units; USDT counts millionths, the others hundredths.
 */
export const CURRENCIES = ["RUB", "BYN", "EUR", "USD", "PLN", "USDT"] as const;
export type Currency = (typeof CURRENCIES)[number];

/** The main currency is any of them but USDT. */
export const MAIN_CURRENCIES = ["RUB", "BYN", "EUR", "USD", "PLN"] as const;
export type MainCurrency = (typeof MAIN_CURRENCIES)[number];

export const DEFAULT_MAIN_CURRENCY: MainCurrency = "USD";

export function isCurrency(value: unknown): value is Currency {
  return typeof value === "string" && (CURRENCIES as readonly string[]).includes(value);
}

export function isMainCurrency(value: unknown): value is MainCurrency {
  return typeof value === "string" && (MAIN_CURRENCIES as readonly string[]).includes(value);
}

/** A stored main-currency setting, or the default when it is missing or not one of the five. */
export function readMainCurrency(value: unknown): MainCurrency {
  return isMainCurrency(value) ? value : DEFAULT_MAIN_CURRENCY;
}

export function minorDigits(currency: string): number {
  return currency === "USDT" ? 6 : 2;
}
