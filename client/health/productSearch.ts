import type { LocaleCode } from "@shell/i18n/locales";
import { localizeProduct } from "./builtinCatalogue";
import type { Product } from "./model";
import { nameMatches } from "./names";

export const SEARCH_LIMIT = 30;

/**
 * The search of the other interface languages: the stored search column holds Russian names, so
 * the whole list is filtered in memory by the names as shown (built-in ones translated).
 */
export function searchLocalized(products: readonly Product[], query: string, locale: LocaleCode) {
  const found: Product[] = [];
  for (const product of products) {
    const shown = localizeProduct(product, locale);
    if (!nameMatches(shown.name, query)) continue;
    found.push(shown);
    if (found.length >= SEARCH_LIMIT) break;
  }
  return found;
}
