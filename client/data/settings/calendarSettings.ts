import type { JsonValue } from "./defaults";

export const overloadHoursRange = { min: 1, max: 24 } as const;

/** The day-overload field stores whole hours from 1 to 24; anything else is not stored. */
export function parseOverloadHours(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const hours = Number(text);
  return hours >= overloadHoursRange.min && hours <= overloadHoursRange.max ? hours : null;
}

/** The "no goal" mark shows unless false is stored. */
export function readShowNoGoal(value: JsonValue | undefined): boolean {
  return value !== false;
}
