import { translateName } from "@shell/i18n/builtinNames";
import type { Journal } from "../model";

/** Built-in journals show their title in the interface language; custom ones as typed. */
export const journalTitle = (journal: Journal): string =>
  journal.kind === "custom" ? journal.title : translateName(journal.title);
