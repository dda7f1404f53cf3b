/**
 * Numbers typed by a person, and the rounding every figure uses.
 *
 * Reading rules (the same in every form):
 * - Digits with an optional sign; white space (ordinary, no-break or narrow no-break) may group
 *   the whole part in threes: "1 500", "-3", "+2".
 * - One decimal sign, a comma or a dot, whatever the language: "1500,5" and "1500.5" are both
 *   1500.5, so the decimal comma of the product's number display can always be typed back.
 * - The language's own grouping sign (a comma in English, a dot in German) may group the whole
 *   part when a decimal sign of the other kind follows or when it occurs more than once:
 *   "1,500.5" in English, "1.500.000" in German.
 * - A sign that is not the language's decimal sign, occurring once and followed by exactly three
 *   digits after a plausible first group ("1,500" in English; "1.500" in Russian, Polish and
 *   German) could be a decimal or a thousands separator: it is refused with its own reason so the
 *   form can show a hint, never guessed.
 * - Anything else (words, exponents, two decimal signs, stray characters) is refused; nothing is
 *   ever read as a partial number.
 */

export type DecimalRefusal = "empty" | "not_a_number" | "ambiguous_separator";

/** The two values an ambiguous text could mean: "1,500" is 1500 or 1.5. */
export interface AmbiguousReadings {
  thousands: number;
  decimal: number;
}

export type DecimalFailure =
  | { ok: false; reason: "empty" | "not_a_number" }
  | { ok: false; reason: "ambiguous_separator"; readings: AmbiguousReadings };

export type DecimalResult = { ok: true; value: number } | DecimalFailure;

export type OptionalDecimalResult =
  { ok: true; value: number | null } | Exclude<DecimalFailure, { reason: "empty" }>;

interface Convention {
  decimalSign: "," | ".";
  /** Besides white space; null where the language groups with spaces only. */
  groupSign: "," | "." | null;
}

/** The reading convention of an interface language code ("ru", "en", "pl", "de"). */
export function decimalConventionOf(language: string): Convention {
  if (language === "en") return { decimalSign: ".", groupSign: "," };
  if (language === "de") return { decimalSign: ",", groupSign: "." };
  return { decimalSign: ",", groupSign: null };
}

const SPACES = /[\s\u00a0\u202f\u2009]+/g;
const MINUS_SIGNS = /[\u2212\u2013]/g;
const DIGITS = /^\d+$/;
/** A whole part grouped in threes: "1", "12", "1 500", "12 345 678". */
const GROUPED_BY_SPACE = /^[1-9]\d{0,2}( \d{3})+$/;

function refuse(reason: "empty" | "not_a_number"): DecimalResult {
  return { ok: false, reason };
}

// Adding zero turns "-0" into 0.
const signedNumber = (value: number, negative: boolean) => (negative ? -value : value) + 0;

function signed(value: number, negative: boolean): DecimalResult {
  if (!Number.isFinite(value)) return refuse("not_a_number");
  return { ok: true, value: signedNumber(value, negative) };
}

/** A whole part whose separators, if any, are single spaces between groups of three. */
function readWholePart(text: string): number | null {
  if (DIGITS.test(text)) return Number(text);
  if (GROUPED_BY_SPACE.test(text)) return Number(text.replace(/ /g, ""));
  return null;
}

/** Could `head` be the whole part in front of a thousands separator ("1", "12", "1 500")? */
function isGroupHead(head: string): boolean {
  return /^[1-9]\d{0,2}$/.test(head) || GROUPED_BY_SPACE.test(head);
}

/** Reads a decimal number typed in the interface language `language`. */
export function parseDecimal(text: string, language: string): DecimalResult {
  const convention = decimalConventionOf(language);
  // Runs of white space become one space so that grouping can be checked; the ends go.
  const compact = text.replace(SPACES, " ").replace(MINUS_SIGNS, "-").trim();
  if (compact === "") return refuse("empty");

  const match = /^([+-]?)([\d ,.]+)$/.exec(compact);
  if (!match) return refuse("not_a_number");
  const negative = match[1] === "-";
  const body = match[2] ?? "";
  if (body.startsWith(" ")) return refuse("not_a_number");

  const commas = body.split(",").length - 1;
  const dots = body.split(".").length - 1;
  const group = convention.groupSign;

  // The language's grouping sign used as such: several of them, or followed by the other sign.
  if (group !== null) {
    const other = group === "," ? "." : ",";
    const groups = group === "," ? commas : dots;
    const others = group === "," ? dots : commas;
    if (groups > 1 || (groups === 1 && others === 1 && body.indexOf(group) < body.indexOf(other))) {
      if (others > 1) return refuse("not_a_number");
      const [whole = "", fraction] = body.split(other);
      const parts = whole.split(group);
      const grouped =
        /^[1-9]\d{0,2}$/.test(parts[0] ?? "") && parts.slice(1).every((p) => /^\d{3}$/.test(p));
      if (!grouped || (fraction !== undefined && !DIGITS.test(fraction))) {
        return refuse("not_a_number");
      }
      return signed(Number(`${parts.join("")}.${fraction ?? "0"}`), negative);
    }
  }

  if (commas + dots > 1) return refuse("not_a_number");
  let whole = body;
  let fraction = "";
  if (commas + dots === 1) {
    const sign = commas === 1 ? "," : ".";
    const at = body.indexOf(sign);
    whole = body.slice(0, at);
    fraction = body.slice(at + 1);
    if (!DIGITS.test(fraction)) return refuse("not_a_number");
    if (sign !== convention.decimalSign && fraction.length === 3 && isGroupHead(whole)) {
      const head = whole.replace(/ /g, "");
      const readings = {
        thousands: signedNumber(Number(`${head}${fraction}`), negative),
        decimal: signedNumber(Number(`${head}.${fraction}`), negative),
      };
      return { ok: false, reason: "ambiguous_separator", readings };
    }
  }
  const wholeValue = whole === "" && fraction !== "" ? 0 : readWholePart(whole);
  if (wholeValue === null) return refuse("not_a_number");
  return signed(fraction === "" ? wholeValue : Number(`${wholeValue}.${fraction}`), negative);
}

/** As `parseDecimal`, but a blank field is a valid "no value" (null). */
export function parseOptionalDecimal(text: string, language: string): OptionalDecimalResult {
  const result = parseDecimal(text, language);
  if (result.ok) return result;
  if (result.reason === "empty") return { ok: true, value: null };
  return result;
}

/** Percentages live in [0, 100]; anything that is not a finite number counts as nothing done. */
export function clampPercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

/**
 * Rounds to `digits` decimals, halves towards +∞ (−5.5 → −5, 2.5 → 3).
 * Shifting through the decimal exponent keeps 1.005 → 1.01, which a plain multiply would lose.
 */
export function roundHalfUp(value: number, digits = 0): number {
  if (!Number.isFinite(value)) return value;
  if (digits === 0) return Math.round(value) + 0;
  const text = String(value);
  if (text.includes("e")) {
    const factor = 10 ** digits;
    return Math.round(value * factor) / factor + 0;
  }
  const shifted = Math.round(Number(`${text}e${digits}`));
  return Number(`${shifted}e-${digits}`) + 0;
}

const plainDigits = new Intl.NumberFormat("en-US", {
  useGrouping: false,
  maximumFractionDigits: 20,
});

/**
 * A stored number as the text a field starts with: plain digits and the language's own decimal
 * sign, no grouping, so that the text reads back as the same number in that language.
 */
export function decimalInputText(value: number | null, language: string): string {
  if (value === null || !Number.isFinite(value)) return "";
  return plainDigits.format(value).replace(".", decimalConventionOf(language).decimalSign);
}
