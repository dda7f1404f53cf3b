import type { LabVerdict } from "./medicalModel";

/** Reference ranges and verdicts of lab values, which are free text as the lab wrote them. */

interface Bounds {
  ref_low: number | null;
  ref_high: number | null;
}

const firstNumber = /-?\d+(?:[.,]\d+)?/;

/** The first number in the value with white space removed; "5,2" reads as 5.2. */
function numberIn(value: string): number | null {
  const match = firstNumber.exec(value.replace(/\s+/g, ""));
  return match ? Number(match[0].replace(",", ".")) : null;
}

/** Low, high or normal against inclusive bounds; null when there is no number or no bound. */
export function labStatus(row: Bounds & { value: string }): LabVerdict | null {
  const n = numberIn(row.value);
  if (n === null || (row.ref_low === null && row.ref_high === null)) return null;
  if (row.ref_low !== null && n < row.ref_low) return "low";
  if (row.ref_high !== null && n > row.ref_high) return "high";
  return "normal";
}

const decimal = String.raw`-?\d+(?:\.\d+)?`;
const upperOnly = new RegExp(String.raw`^<=?(${decimal})$`);
const lowerOnly = new RegExp(String.raw`^>=?(${decimal})$`);
const bothBounds = new RegExp(String.raw`^(${decimal})[-–—](${decimal})$`);

/** "120–160", "<5,5", "≥"-less ">=3", "-1-2"; anything else gives no bounds. */
export function parseRefRange(text: string): Bounds {
  const compact = text.replace(/\s+/g, "").replace(/,/g, ".");
  const none = { ref_low: null, ref_high: null };
  if (compact === "") return none;
  let match = upperOnly.exec(compact);
  if (match) return { ref_low: null, ref_high: Number(match[1]) };
  match = lowerOnly.exec(compact);
  if (match) return { ref_low: Number(match[1]), ref_high: null };
  match = bothBounds.exec(compact);
  if (match) return { ref_low: Number(match[1]), ref_high: Number(match[2]) };
  return none;
}

export function formatRefRange(row: Bounds): string {
  const { ref_low: low, ref_high: high } = row;
  if (low !== null && high !== null) return `${low}–${high}`;
  if (high !== null) return `< ${high}`;
  if (low !== null) return `> ${low}`;
  return "";
}
