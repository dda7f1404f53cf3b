import { clsx } from "clsx";
import { useState } from "react";
import { firstDayOfMonth, lastDayOfMonth, shiftMonth } from "@data/days";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { type BudgetRow, budgetMonth, limitsToCopy } from "../budgets";
import { categoryName } from "../categoryChoices";
import type { FinanceBase } from "../loadFinance";
import { formatMoney } from "../money";
import { readPositiveMoney } from "../moneyField";

import { useCopyBudgets, useDeleteBudget, useSetBudget } from "../useFinanceMutations";
import {
  useBudgets,
  useFinanceRepositories,
  useToday,
  useTransactionsBetween,
} from "../useFinanceQueries";
import styles from "./Finance.module.css";
import { MonthSwitcher } from "@shell/ui/MonthSwitcher";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function BudgetsTab({ base }: { base: FinanceBase }) {
  const today = useToday();
  const toast = useToast();
  const { finance } = useFinanceRepositories();
  const [month, setMonth] = useState(today.slice(0, 7));
  const budgets = useBudgets(month);
  const spent = useTransactionsBetween(firstDayOfMonth(month), lastDayOfMonth(month));
  const copy = useCopyBudgets();
  const figures = budgetMonth(
    month,
    base.categories.filter((c) => !c.deleted_at),
    spent.data ?? [],
    budgets.data ?? [],
    base.main,
    base.rates,
  );

  async function copyPrevious() {
    const previous = await finance.listBudgets(shiftMonth(month, -1));
    const missing = limitsToCopy(month, previous, budgets.data ?? []);
    if (missing.length === 0) {
      toast.info(t("finance.budgets.nothingToCopy"));
      return;
    }
    copy.mutate(missing, {
      onSuccess: (n) => toast.success(t("finance.budgets.copied", { n })),
    });
  }

  return (
    <div className={styles.stack}>
      <div className={styles.row}>
        <MonthSwitcher month={month} onChange={setMonth} />
        <Button variant="outline" disabled={copy.isPending} onClick={() => void copyPrevious()}>
          {t("finance.budgets.copyPrev")}
        </Button>
      </div>
      {budgets.isError || spent.isError ? (
        <ReadFailure
          error={budgets.error ?? spent.error}
          onRetry={() => Promise.all([budgets.refetch(), spent.refetch()])}
        />
      ) : null}
      {figures.uncounted > 0 ? (
        <p className={styles.hint} data-testid="finance-budgets-uncounted">
          {t("finance.budgets.uncounted", { n: figures.uncounted })}
        </p>
      ) : null}
      {figures.plan > 0 ? (
        <div className={styles.cards}>
          <div className={styles.figure}>
            <span>{t("finance.budgets.plan")}</span>
            <strong>{formatMoney(figures.plan, base.main)}</strong>
          </div>
          <div className={styles.figure}>
            <span>{t("finance.budgets.fact")}</span>
            <strong>{formatMoney(figures.actual, base.main)}</strong>
          </div>
          <div className={styles.figure}>
            <span>{t("finance.budgets.left")}</span>
            <strong className={clsx(figures.left < 0 && styles.negative)}>
              {formatMoney(figures.left, base.main)}
            </strong>
          </div>
        </div>
      ) : null}
      <div>
        {figures.rows.map((row) => (
          <BudgetLine key={row.categoryId} row={row} month={month} base={base} />
        ))}
      </div>
    </div>
  );
}

function BudgetLine({ row, month, base }: { row: BudgetRow; month: string; base: FinanceBase }) {
  const [limit, setLimit] = useState("");
  const set = useSetBudget();
  const remove = useDeleteBudget();
  const name = categoryName(base.categories.find((c) => c.id === row.categoryId));
  const currency = row.budget?.currency ?? base.main;
  const minor = readPositiveMoney(limit, base.main);
  const stateKey =
    row.state === "over"
      ? "finance.budgets.stateOver"
      : row.state === "warn"
        ? "finance.budgets.stateWarn"
        : "finance.budgets.stateOk";
  return (
    <div className={styles.budgetRow} data-testid="finance-budget">
      <div className={styles.row}>
        <strong className={styles.grow}>{name}</strong>
        <span className={styles.amount}>
          {formatMoney(row.spent, currency)}
          {row.budget ? ` / ${formatMoney(row.budget.amount_minor, row.budget.currency)}` : ""}
          {row.uncounted > 0 ? ` · ${t("finance.budgets.uncounted", { n: row.uncounted })}` : ""}
        </span>
        <form
          className={styles.row}
          onSubmit={(event) => {
            event.preventDefault();
            if (minor === null) return;
            set.mutate(
              { category_id: row.categoryId, month, amount_minor: minor, currency: base.main },
              { onSuccess: () => setLimit("") },
            );
          }}
        >
          <TextInput
            className={styles.narrow}
            aria-label={`${t("finance.budgets.limit")}: ${name}`}
            placeholder={t("finance.budgets.none")}
            inputMode="decimal"
            value={limit}
            onChange={(e) => setLimit(e.target.value)}
          />
          <Button type="submit" size="small" disabled={minor === null || set.isPending}>
            {t("finance.budgets.set")}
          </Button>
          {row.budget ? (
            <Button
              size="small"
              variant="ghost"
              onClick={() => remove.mutate({ categoryId: row.categoryId, month })}
            >
              {t("finance.budgets.remove")}
            </Button>
          ) : null}
        </form>
      </div>
      {row.budget ? (
        <>
          <ProgressBar value={row.pct} label={name} />
          <p className={clsx(styles.hint, row.state === "over" && styles.negative)}>
            {row.spent < row.budget.amount_minor
              ? `${t("finance.budgets.leftShort", {
                  sum: formatMoney(row.budget.amount_minor - row.spent, currency),
                })} · `
              : ""}
            {Math.round(row.pct)}% · {t(stateKey)}
          </p>
        </>
      ) : null}
    </div>
  );
}
