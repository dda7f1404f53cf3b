import type { LocaleCode } from "@shell/i18n/locales";
import { builtinNamesOf, localizeProduct } from "./builtinCatalogue";
import type { Product } from "./model";
import { nameMatches } from "./names";

export const SEARCH_LIMIT = 30;

/**
 * The product search of every interface language: a built-in product is found by its name in any
 * of the four languages ("buckwheat" in a Russian interface, "гречка" in a German one), an own
 * product by its name as typed; the results show the names of `locale`. The stored search column
 * holds only one name, so the whole (cached) list is filtered in memory.
 */
export function searchLocalized(products: readonly Product[], query: string, locale: LocaleCode) {
  const found: Product[] = [];
  for (const product of products) {
    const shown = localizeProduct(product, locale);
    const names = product.source === "builtin" ? builtinNamesOf(product.id) : [];
    if (![shown.name, product.name, ...names].some((name) => nameMatches(name, query))) continue;
    found.push(shown);
    if (found.length >= SEARCH_LIMIT) break;
  }
  return found;
}
