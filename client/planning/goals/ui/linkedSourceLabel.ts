import { t } from "@shell/i18n/translate";
import { OFFERED_SOURCES, parseLinkedSource } from "../linkedSources";

export interface BusinessChoice {
  id: string;
  title: string;
}

/**
 * Label of a data source key; a business source is named by the business's title (its id when
 * the business is gone), and keys this build does not offer are still named so they are not lost.
 */
export function linkedSourceLabel(key: string, businesses: readonly BusinessChoice[] = []): string {
  const source = parseLinkedSource(key);
  if (!source) return key;
  if ("id" in source) {
    const name = businesses.find((business) => business.id === source.id)?.title ?? source.id;
    return t(`goals.linked.${source.kind}`, { name });
  }
  return t(`goals.linked.${source.kind}`);
}

/**
 * The offered sources, each business's revenue and profit, plus the goal's stored one when the
 * form would not offer it.
 */
export function linkedSourceOptions(
  stored: string | null,
  businesses: readonly BusinessChoice[] = [],
): string[] {
  const options: string[] = [...OFFERED_SOURCES];
  for (const business of businesses) {
    options.push(`business_revenue:${business.id}`, `business_profit:${business.id}`);
  }
  if (stored && !options.includes(stored)) options.push(stored);
  return options;
}
