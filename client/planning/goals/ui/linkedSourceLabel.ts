import { t } from "@shell/i18n/translate";
import { OFFERED_SOURCES, parseLinkedSource } from "../linkedSources";

/** Label of a data source key; keys this build does not offer are still named so they are not lost. */
export function linkedSourceLabel(key: string): string {
  const source = parseLinkedSource(key);
  if (!source) return key;
  if ("id" in source) return t(`goals.linked.${source.kind}`, { name: source.id });
  return t(`goals.linked.${source.kind}`);
}

/** The offered sources, plus the goal's stored one when the form would not offer it. */
export function linkedSourceOptions(stored: string | null): string[] {
  const options: string[] = [...OFFERED_SOURCES];
  if (stored && !options.includes(stored)) options.push(stored);
  return options;
}
