import { useHasBot } from "@cloud/cloudContext";
import { clsx } from "clsx";
import { Pencil, Plus, Repeat, Trash2 } from "lucide-react";
import { useState } from "react";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { EmptyState } from "@shell/ui/EmptyState";
import { useToast } from "@shell/ui/toastContext";
import { categoryLabel } from "../categoryChoices";
import type { FinanceBase } from "../loadFinance";
import type { RecurringRule } from "../model";
import { formatMoney } from "../money";
import { monthlyEquivalent } from "../recurrence";
import { useConfirmRule, useDeleteRule, useSkipRule } from "../useFinanceMutations";
import { useRecurringRules, useToday } from "../useFinanceQueries";
import styles from "./Finance.module.css";
import { RuleEditor } from "./RuleEditor";
import { ReadFailure } from "@shell/ui/ReadFailure";

const signed = (rule: RecurringRule) =>
  `${rule.kind === "income" ? "+" : "−"}${formatMoney(rule.amount_minor, rule.currency)}`;

/** The payments waiting for confirmation: at the top of Transactions and of Recurring. */
export function DueBlock() {
  const today = useToday();
  const rules = useRecurringRules();
  const confirm = useConfirmRule();
  const skip = useSkipRule();
  const toast = useToast();
  const due = (rules.data ?? []).filter((rule) => rule.active && rule.next_date <= today);
  if (due.length === 0) return null;
  const busy = confirm.isPending || skip.isPending;
  return (
    <SectionCard title={t("finance.recurring.due")} icon={<Repeat />}>
      <ul className={styles.list}>
        {due.map((rule) => (
          <li key={rule.id} className={styles.item} data-testid="finance-due">
            <span className={styles.itemText}>
              {rule.title} · {formatDate(rule.next_date, "long")}
            </span>
            <span className={styles.amount}>{signed(rule)}</span>
            <Button
              size="small"
              disabled={busy}
              onClick={() =>
                confirm.mutate(
                  { id: rule.id, date: rule.next_date },
                  {
                    onSuccess: (booked) =>
                      booked
                        ? toast.success(t("finance.recurring.confirmed"))
                        : toast.info(t("finance.recurring.alreadyHandled")),
                  },
                )
              }
            >
              {t("finance.recurring.confirm")}
            </Button>
            <Button
              size="small"
              variant="ghost"
              disabled={busy}
              onClick={() => skip.mutate({ id: rule.id, date: rule.next_date })}
            >
              {t("finance.recurring.skip")}
            </Button>
          </li>
        ))}
      </ul>
    </SectionCard>
  );
}

export function RecurringTab({ base }: { base: FinanceBase }) {
  const hasBot = useHasBot();
  const rules = useRecurringRules();
  const remove = useDeleteRule();
  const [editing, setEditing] = useState<RecurringRule | "new" | null>(null);
  const all = rules.data ?? [];
  const perMonth = monthlyEquivalent(all, base.main);
  const byId = new Map(base.categories.map((c) => [c.id, c]));

  return (
    <div className={styles.stack}>
      <div className={styles.row}>
        <p className={clsx(styles.hint, styles.grow)}>
          {t(hasBot ? "finance.recurring.text" : "finance.recurring.textNoBot")}
          {perMonth > 0
            ? ` ${t("finance.recurring.perMonth", { sum: formatMoney(perMonth, base.main) })}`
            : ""}
        </p>
        <Button onClick={() => setEditing("new")}>
          <Plus aria-hidden="true" /> {t("finance.recurring.add")}
        </Button>
      </div>
      <DueBlock />
      {rules.isPending ? (
        <p className={styles.status}>{t("common.loading")}</p>
      ) : rules.isError ? (
        <ReadFailure error={rules.error} onRetry={rules.refetch} />
      ) : all.length === 0 ? (
        <EmptyState
          icon={<Repeat />}
          title={t("finance.recurring.empty")}
          text={t("finance.recurring.emptyText")}
        />
      ) : (
        <ul className={styles.list}>
          {all.map((rule) => {
            const category = byId.get(rule.category_id);
            return (
              <li key={rule.id} className={styles.item} data-testid="finance-rule">
                <span className={styles.itemText}>
                  <span className={clsx(!rule.active && styles.archived)}>{rule.title}</span>
                  {rule.active ? null : (
                    <span className="visually-hidden"> ({t("finance.recurring.paused")})</span>
                  )}
                  <span className={styles.sub}>
                    {category ? categoryLabel(category, byId) : "—"} ·{" "}
                    {t(`finance.recurring.period.${rule.period}`)} ·{" "}
                    {t("finance.recurring.next", { date: formatDate(rule.next_date, "long") })}
                    {hasBot && rule.remind_days !== null
                      ? ` · 🔔 ${t("finance.recurring.remindShort", { n: rule.remind_days })}`
                      : ""}
                  </span>
                </span>
                <span className={styles.amount}>{signed(rule)}</span>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("finance.recurring.edit")}
                  onClick={() => setEditing(rule)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("finance.recurring.delete")}
                  onClick={() => remove.mutate(rule.id)}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {editing ? (
        <RuleEditor
          base={base}
          rule={editing === "new" ? null : editing}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </div>
  );
}
