import {
  parseDecimal,
  parseOptionalDecimal,
  type DecimalFailure,
  type DecimalResult,
  type OptionalDecimalResult,
} from "@data/numbers";
import { currentLocale, t } from "@shell/i18n/translate";
import { formatNumber } from "./format";

/** A number field's text read in the interface language (see @data/numbers for the rules). */
export function readNumberField(text: string): DecimalResult {
  return parseDecimal(text, currentLocale());
}

/** As `readNumberField`, where a blank field means "no value". */
export function readOptionalNumberField(text: string): OptionalDecimalResult {
  return parseOptionalDecimal(text, currentLocale());
}

/** The message a number field shows when its text was refused. */
export function numberFieldMessage(failure: DecimalFailure): string {
  switch (failure.reason) {
    case "empty":
      return t("common.number.required");
    case "not_a_number":
      return t("common.number.invalid");
    case "ambiguous_separator":
      return t("common.number.ambiguous", {
        thousands: formatNumber(failure.readings.thousands, { maximumFractionDigits: 6 }),
        decimal: formatNumber(failure.readings.decimal, { maximumFractionDigits: 6 }),
      });
  }
}

/** The message for a field's text, or undefined while it reads (blank reads as "no value"). */
export function optionalNumberFieldError(text: string): string | undefined {
  const result = readOptionalNumberField(text);
  return result.ok ? undefined : numberFieldMessage(result);
}
