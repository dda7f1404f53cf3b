import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { Wallet } from "lucide-react";
import { useRepositories } from "@data/repositoryContext";
import { namesInEveryLanguage } from "@shell/i18n/builtinNames";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { anyTextMatches } from "@shell/navigation/palette";
import { categoryName } from "./categoryChoices";
import { financeRepositoriesKey } from "./financeRepositories";
import type { Category, Transaction } from "./model";
import { formatMoney } from "./money";

export const PALETTE_TRANSACTION_LIMIT = 8;

/**
 * Transactions whose comment holds the query, or whose category is named by it in any interface
 * language ("groceries" finds the rows under "Продукты"); newest first.
 */
export function findTransactions(
  transactions: readonly Transaction[],
  categories: readonly Category[],
  query: string,
  limit = PALETTE_TRANSACTION_LIMIT,
): Transaction[] {
  const named = new Set(
    categories
      .filter((category) => anyTextMatches(namesInEveryLanguage(category.name), query))
      .map((category) => category.id),
  );
  return transactions
    .filter(
      (transaction) =>
        named.has(transaction.category_id) || anyTextMatches([transaction.comment ?? ""], query),
    )
    .slice(0, limit);
}

/** The finance module's palette search: a found transaction opens the finance page. */
export function useTransactionPaletteEntries(query: string): readonly PaletteEntry[] {
  const { finance } = useRepositories(financeRepositoriesKey);
  const navigate = useNavigate();
  const searching = query.trim() !== "";
  const found = useQuery({
    queryKey: ["finance", "palette", query.trim().toLowerCase()],
    queryFn: async () => {
      const categories = await finance.listCategories(true);
      // The comment is searched by the ledger; category names in every language here.
      const [byText, recent] = await Promise.all([
        finance.listTransactions({ search: query.trim(), limit: PALETTE_TRANSACTION_LIMIT }),
        finance.listTransactions({ limit: 500 }),
      ]);
      const seen = new Set(byText.map((row) => row.id));
      const rows = [...byText, ...recent.filter((row) => !seen.has(row.id))];
      return { categories, rows: findTransactions(rows, categories, query) };
    },
    enabled: searching,
  });
  if (!searching || !found.data) return [];
  const { categories, rows } = found.data;
  const byId = new Map(categories.map((category) => [category.id, category]));
  return rows.map((row) => ({
    key: `finance:${row.id}`,
    label: `${row.comment ?? categoryName(byId.get(row.category_id))} · ${formatMoney(
      row.amount_minor,
      row.currency,
    )} · ${formatDate(row.date)}`,
    kind: t("search.transaction"),
    icon: Wallet,
    run: () => void navigate({ to: "/finance" }),
  }));
}
