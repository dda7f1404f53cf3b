import { translateName } from "@shell/i18n/builtinNames";
import type { Category, Kind } from "./model";

/**
 * Category names as shown: default (Russian) names translated by name, a child labelled with its
 * parent ("Кафе › Кофе"), and the order of the entry form's choice list.
 */

export function categoryName(category: Pick<Category, "name"> | undefined | null): string {
  return category ? translateName(category.name) : "—";
}

export function categoryLabel(category: Category, byId: ReadonlyMap<string, Category>): string {
  const parent = category.parent_id ? byId.get(category.parent_id) : undefined;
  return parent ? `${categoryName(parent)} › ${categoryName(category)}` : categoryName(category);
}

export interface CategoryChoice {
  id: string;
  label: string;
}

const russianOrder = new Intl.Collator("ru");

/**
 * Live, non-archived categories of the kind: the recent ones first (in their order, each with a
 * star), then the rest by label in Russian collation.
 */
export function categoryChoices(
  categories: readonly Category[],
  kind: Kind,
  recentIds: readonly string[],
): CategoryChoice[] {
  const byId = new Map(categories.map((c) => [c.id, c]));
  const offered = categories.filter((c) => c.kind === kind && !c.archived && !c.deleted_at);
  const offeredIds = new Set(offered.map((c) => c.id));
  const recent = recentIds.filter((id) => offeredIds.has(id));
  const recentSet = new Set(recent);
  const head = recent.map((id) => ({
    id,
    label: `★ ${categoryLabel(byId.get(id) as Category, byId)}`,
  }));
  const rest = offered
    .filter((c) => !recentSet.has(c.id))
    .map((c) => ({ id: c.id, label: categoryLabel(c, byId) }))
    .sort((a, b) => russianOrder.compare(a.label, b.label));
  return [...head, ...rest];
}

/** The category and its children: what a filter on a top-level category selects. */
export function withChildren(categories: readonly Category[], id: string): string[] {
  return [id, ...categories.filter((c) => c.parent_id === id).map((c) => c.id)];
}

/** Top-level categories, each followed by its children; archived ones included. */
export function categoryTree(categories: readonly Category[], kind: Kind): Category[][] {
  const live = categories.filter((c) => c.kind === kind && !c.deleted_at);
  return live
    .filter((c) => !c.parent_id)
    .map((top) => [top, ...live.filter((c) => c.parent_id === top.id)]);
}
