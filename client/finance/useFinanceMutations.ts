import { type DomainMutationOptions, useDomainMutation } from "@data/useDomainMutation";
import type { Budget } from "./budgets";
import type { FinanceRepositories } from "./financeRepositories";
import { CategoryInUseError, type NewTransaction } from "./financeRepository";
import { t } from "@shell/i18n/translate";
import type { RecurringRule } from "./model";
import { type ImportProgress, importStatement } from "./statements/importStatement";
import type { PreviewLine } from "./statements/preview";
import { useFinanceRepositories } from "./useFinanceQueries";

/**
 * A change of the finance domain: on success every "finance" read (and the goals that follow
 * money) is marked stale; a failure shows the default error toast unless `options` say otherwise.
 */
export function useFinanceMutation<Variables, Result>(
  change: (repositories: FinanceRepositories, variables: Variables) => Promise<Result>,
  options?: DomainMutationOptions<Result, Variables>,
) {
  const repositories = useFinanceRepositories();
  return useDomainMutation(
    "finance",
    (variables: Variables) => change(repositories, variables),
    options,
  );
}

export const useAddTransaction = () =>
  useFinanceMutation((r, input: NewTransaction) => r.finance.addTransaction(input));

export const useUpdateTransaction = () =>
  useFinanceMutation((r, { id, patch }: { id: string; patch: Partial<NewTransaction> }) =>
    r.finance.updateTransaction(id, patch),
  );

export const useDeleteTransaction = () =>
  useFinanceMutation((r, id: string) => r.finance.transactions.softDelete(id));

export interface CategoryValues {
  kind: "income" | "expense";
  name: string;
  parent_id: string | null;
  color: string | null;
}

export const useCreateCategory = () =>
  useFinanceMutation((r, values: CategoryValues) =>
    r.finance.categories.create({ ...values, sort: 999 }),
  );

export const useUpdateCategory = () =>
  useFinanceMutation(
    (r, { id, patch }: { id: string; patch: Partial<CategoryValues> & { archived?: boolean } }) =>
      r.finance.categories.update(id, patch),
  );

export const useDeleteCategory = () =>
  useFinanceMutation((r, id: string) => r.finance.deleteCategory(id), { errorToast: false });

export const useMoveAndDeleteCategory = () =>
  useFinanceMutation(
    async (r, { from, to }: { from: string; to: string }) => {
      await r.finance.moveTransactions(from, to);
      await r.finance.deleteCategory(from);
    },
    {
      errorToast: (failure) =>
        failure instanceof CategoryInUseError
          ? t("finance.categories.hasChildren")
          : failure instanceof Error
            ? failure.message
            : String(failure),
    },
  );

export const useSetBudget = () =>
  useFinanceMutation((r, budget: Budget) => r.finance.setBudget(budget));

export const useDeleteBudget = () =>
  useFinanceMutation((r, { categoryId, month }: { categoryId: string; month: string }) =>
    r.finance.deleteBudget(categoryId, month),
  );

export const useCopyBudgets = () =>
  useFinanceMutation(async (r, budgets: readonly Budget[]) => {
    for (const budget of budgets) await r.finance.setBudget(budget);
    return budgets.length;
  });

export type RuleValues = Omit<RecurringRule, "id" | "created_at" | "updated_at">;

export const useSaveRule = () =>
  useFinanceMutation((r, { id, values }: { id: string | null; values: RuleValues }) =>
    id ? r.recurring.items.update(id, values) : r.recurring.items.create(values),
  );

export const useDeleteRule = () =>
  useFinanceMutation((r, id: string) => r.recurring.items.softDelete(id));

export const useConfirmRule = () =>
  useFinanceMutation((r, due: { id: string; date: string }) =>
    r.recurring.confirm(due.id, due.date),
  );

export const useSkipRule = () =>
  useFinanceMutation((r, due: { id: string; date: string }) => r.recurring.skip(due.id, due.date));

export const useAddStatementRule = () =>
  useFinanceMutation((r, values: { pattern: string; category_id: string }) =>
    r.recurring.rules.create(values),
  );

export const useDeleteStatementRule = () =>
  useFinanceMutation((r, id: string) => r.recurring.rules.softDelete(id));

export const useImportStatement = () =>
  useFinanceMutation(
    (
      r,
      {
        preview,
        onProgress,
      }: { preview: readonly PreviewLine[]; onProgress: (progress: ImportProgress) => void },
    ) => importStatement(r.finance, preview, onProgress),
  );

export const useSaveOwnRate = () =>
  useFinanceMutation((r, rate: { date: string; quote: string; rate: string }) =>
    r.finance.saveOwnRate(rate),
  );
