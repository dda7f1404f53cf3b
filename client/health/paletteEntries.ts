import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { Apple } from "lucide-react";
import { currentLocale, t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { useRepositories } from "@data/repositoryContext";
import { healthRepositoryKey } from "./healthRepository";

export const PALETTE_PRODUCT_LIMIT = 8;

/** The health module's palette search: products by their name in any interface language. */
export function useProductPaletteEntries(query: string): readonly PaletteEntry[] {
  const repo = useRepositories(healthRepositoryKey);
  const navigate = useNavigate();
  const needle = query.trim().toLowerCase();
  const locale = currentLocale();
  const found = useQuery({
    queryKey: ["health", "palette", locale, needle],
    queryFn: async () => {
      // The built-in catalogue's names stay out of the first chunk until someone searches.
      const [{ searchLocalized }, products] = await Promise.all([
        import("./productSearch"),
        repo.searchProducts("", 2000),
      ]);
      return searchLocalized(products, needle, locale).slice(0, PALETTE_PRODUCT_LIMIT);
    },
    enabled: needle !== "",
  });
  if (needle === "" || !found.data) return [];
  return found.data.map((product) => ({
    key: `health:${product.id}`,
    label: product.name,
    kind: t("search.product"),
    icon: Apple,
    run: () => void navigate({ to: "/health" }),
  }));
}
