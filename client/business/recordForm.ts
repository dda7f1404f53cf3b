/**
 * The category a new cost is booked under: the one the person chose among the live ones. Nothing
 * is picked for them (the first category in the list would quietly take every cost); revenue
 * carries none, and a business without categories books costs without one.
 */
export function costCategory(
  kind: "revenue" | "cost",
  offeredIds: readonly string[],
  chosen: string,
): { ok: true; categoryId: string | null } | { ok: false } {
  if (kind === "revenue" || offeredIds.length === 0) return { ok: true, categoryId: null };
  return offeredIds.includes(chosen) ? { ok: true, categoryId: chosen } : { ok: false };
}
