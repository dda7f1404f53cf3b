import { useNavigate } from "@tanstack/react-router";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { useNavItems, useShellContributions } from "@shell/modules/shellModules";
import { textsOf, useEveryCatalogue } from "@shell/i18n/everyLanguage";
import { anyTextMatches } from "./palette";

/**
 * The palette's list for the query: the matching sections first, then what the modules find.
 * The modules' hooks are called in the same order on every render (the list is fixed at start).
 */
export function usePaletteEntries(query: string): PaletteEntry[] {
  const navigate = useNavigate();
  const navItems = useNavItems();
  const { paletteSources } = useShellContributions();
  // A section is found by its name in any interface language, once the catalogues are in.
  const catalogues = useEveryCatalogue(query.trim() !== "");
  const sections = (
    query.trim() === ""
      ? navItems
      : navItems.filter((item) =>
          anyTextMatches([t(item.labelKey), ...textsOf(catalogues, item.labelKey)], query),
        )
  ).map((item): PaletteEntry => ({
    key: `nav:${item.id}`,
    label: t(item.labelKey),
    kind: "",
    icon: item.icon,
    run: () => void navigate({ to: item.path }),
  }));
  // Same hooks in the same order on every render: the module list is fixed at start-up.
  // eslint-disable-next-line react-hooks/rules-of-hooks
  const found = paletteSources.flatMap((useSource) => useSource(query));
  return [...sections, ...found];
}
