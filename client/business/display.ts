import { formatNumber } from "@shell/format/format";

/** A change in percent as shown: "—" for none, "+" before a rise, at most one decimal. */
export function formatChange(value: number | null): string {
  if (value === null) return "—";
  const text = formatNumber(value, { maximumFractionDigits: 1 });
  return `${value > 0 ? "+" : ""}${text} %`;
}

/** A margin as shown: "—" without revenue, else one decimal and a percent sign. */
export function formatMargin(value: number | null): string {
  return value === null
    ? "—"
    : `${formatNumber(value, { maximumFractionDigits: 1, minimumFractionDigits: 1 })} %`;
}
