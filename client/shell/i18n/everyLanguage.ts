import { useEffect, useState } from "react";
import { type Catalogue, lookup, type MessageKey } from "./catalogue";
import { localeCodes } from "./locales";
import { loadCatalogue } from "./translate";

/**
 * The four catalogues at once, for searches that understand a word in any interface language
 * (the palette finds "Finanzen" in an English interface). Loaded on first use and kept.
 */
let everyCatalogue: Promise<readonly Catalogue[]> | null = null;

export function loadEveryCatalogue(): Promise<readonly Catalogue[]> {
  everyCatalogue ??= Promise.all(localeCodes.map((code) => loadCatalogue(code))).catch(
    (failure: unknown) => {
      // A chunk that failed to load is asked for again next time.
      everyCatalogue = null;
      throw failure;
    },
  );
  return everyCatalogue;
}

/** The catalogues once `enabled` has asked for them; none before, or when they cannot load. */
export function useEveryCatalogue(enabled: boolean): readonly Catalogue[] {
  const [catalogues, setCatalogues] = useState<readonly Catalogue[]>([]);
  useEffect(() => {
    if (!enabled || catalogues.length > 0) return;
    let current = true;
    loadEveryCatalogue().then(
      (loaded) => {
        if (current) setCatalogues(loaded);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [enabled, catalogues.length]);
  return catalogues;
}

/** A key's text in each of the catalogues. */
export function textsOf(catalogues: readonly Catalogue[], key: MessageKey): string[] {
  return catalogues.flatMap((catalogue) => {
    const text = lookup(catalogue, key);
    return text === undefined ? [] : [text];
  });
}
