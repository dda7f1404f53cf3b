/**
 * The lenient reading of the health forms: trim, the first comma becomes a point, then a finite
 * number; anything else is "empty" (null). "72,5" reads as 72.5.
 */
export function readLenientNumber(text: string): number | null {
  const trimmed = text.trim().replace(",", ".");
  if (trimmed === "") return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** True when the field holds a number below zero: a distance, a count or an energy cannot be. */
export function isNegativeNumber(text: string): boolean {
  const value = readLenientNumber(text);
  return value !== null && value < 0;
}

/** Profile form state → the stored profile, or null while Save must stay disabled. */
export function profileFromForm(form: {
  sex: "" | "m" | "f";
  birthYear: string;
  height: string;
  factor: string;
  target: string;
}) {
  const year = readLenientNumber(form.birthYear);
  const height = readLenientNumber(form.height);
  if (form.sex === "" || !year || !height) return null;
  const target = readLenientNumber(form.target);
  // A day's energy below zero cannot be true and is refused; zero means no target.
  if (height <= 0 || (target !== null && target < 0)) return null;
  return {
    sex: form.sex,
    birth_year: Math.trunc(year),
    height_cm: height,
    activity_factor: Number(form.factor),
    kcal_target: target ? Math.round(target) : null,
  };
}
