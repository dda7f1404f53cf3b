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
