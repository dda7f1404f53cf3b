import { type FormEvent, useRef, useState } from "react";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import { DateInput, Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { Plus } from "lucide-react";
import { budgetAlert } from "../budgets";
import { categoryChoices, categoryName } from "../categoryChoices";
import { CURRENCIES, type Currency, isCurrency } from "../currencies";
import type { FinanceBase } from "../loadFinance";
import type { Kind, Transaction } from "../model";
import { minorToInput } from "../money";
import { moneyFieldMessage, readMoneyField } from "../moneyField";
import { useAddTransaction, useUpdateTransaction } from "../useFinanceMutations";
import { useFinanceRepositories, useRecentCategoryIds, useToday } from "../useFinanceQueries";
import { NewCategoryDialog } from "./NewCategoryDialog";
import styles from "./Finance.module.css";

interface EntryFormProps {
  base: FinanceBase;
  /** Editing an existing transaction (inside the edit dialog); a new entry otherwise. */
  editing?: Transaction;
  onDone?: () => void;
  formId?: string;
  /** False while the page's first read is on its way: the recent categories wait for it. */
  recentReady?: boolean;
}

/** The entry form at the top of the Transactions tab, and the body of the edit dialog. */
export function EntryForm({ base, editing, onDone, formId, recentReady = true }: EntryFormProps) {
  const today = useToday();
  const toast = useToast();
  const repositories = useFinanceRepositories();
  const [kind, setKind] = useState<Kind>(editing?.kind ?? "expense");
  const [amount, setAmount] = useState(
    editing ? minorToInput(editing.amount_minor, editing.currency) : "",
  );
  const [currency, setCurrency] = useState<Currency>(
    editing && isCurrency(editing.currency) ? editing.currency : base.main,
  );
  const [categoryId, setCategoryId] = useState(editing?.category_id ?? "");
  const [date, setDate] = useState(editing?.date ?? today);
  const [comment, setComment] = useState(editing?.comment ?? "");
  const [errors, setErrors] = useState<{ amount?: string; category?: string }>({});
  const [creatingCategory, setCreatingCategory] = useState(false);
  const amountRef = useRef<HTMLInputElement>(null);
  const recent = useRecentCategoryIds(kind, recentReady);
  const add = useAddTransaction();
  const update = useUpdateTransaction();
  useCreateShortcut(() => {
    if (!editing) amountRef.current?.focus();
  });

  const choices = categoryChoices(base.categories, kind, recent.data ?? []);

  async function checkBudget(category: string, day: string) {
    const month = day.slice(0, 7);
    const [budgets, spent] = await Promise.all([
      repositories.finance.listBudgets(month),
      repositories.finance.listTransactions({
        from: `${month}-01`,
        to: `${month}-31`,
        kind: "expense",
        categoryIds: [category],
      }),
    ]);
    const alert = budgetAlert(category, day, budgets, spent, base.rates);
    if (!alert) return;
    const name = categoryName(base.categories.find((c) => c.id === category));
    if (alert.state === "over") toast.error(t("finance.budgets.over", { name, pct: alert.pct }));
    else toast.info(t("finance.budgets.warn", { name, pct: alert.pct }));
  }

  function submit(event?: FormEvent) {
    event?.preventDefault();
    const read = readMoneyField(amount, currency);
    const minor = read.ok ? read.minor : null;
    const nextErrors = {
      amount: read.ok ? undefined : moneyFieldMessage(read),
      category: categoryId === "" ? t("finance.noCategory") : undefined,
    };
    setErrors(nextErrors);
    if (minor === null || categoryId === "") return;
    const record = {
      kind,
      amount_minor: minor,
      currency,
      date,
      category_id: categoryId,
      comment: comment.trim() === "" ? null : comment.trim(),
    };
    const afterSave = () => {
      if (kind === "expense") void checkBudget(categoryId, date).catch(() => undefined);
    };
    if (editing) {
      update.mutate(
        { id: editing.id, patch: record },
        {
          onSuccess: () => {
            toast.success(t("finance.saved"));
            afterSave();
            onDone?.();
          },
        },
      );
      return;
    }
    add.mutate(
      { ...record, account_id: base.accounts[0]?.id ?? null },
      {
        onSuccess: () => {
          toast.success(t("finance.added"));
          setAmount("");
          setComment("");
          amountRef.current?.focus();
          afterSave();
        },
      },
    );
  }

  return (
    <>
      <form id={formId} onSubmit={submit} className={styles.stack} noValidate>
        <SegmentedControl
          label={t("finance.kind.label")}
          value={kind}
          segments={[
            { value: "expense", label: t("finance.kind.expense") },
            { value: "income", label: t("finance.kind.income") },
          ]}
          onChange={(next) => {
            setKind(next);
            setCategoryId("");
          }}
        />
        <div className={styles.row}>
          <Field label={t("finance.amount")} error={errors.amount} className={styles.narrow}>
            {(control) => (
              <TextInput
                {...control}
                ref={amountRef}
                inputMode="decimal"
                autoComplete="off"
                value={amount}
                onChange={(event) => setAmount(event.target.value)}
              />
            )}
          </Field>
          <Field label={t("finance.currency")} className={styles.narrow}>
            {(control) => (
              <OptionSelect
                {...control}
                value={currency}
                options={CURRENCIES}
                labelOf={(code) => code}
                onChange={setCurrency}
              />
            )}
          </Field>
          <Field label={t("finance.category")} error={errors.category} className={styles.grow}>
            {(control) => (
              <div className={styles.row}>
                <Select
                  {...control}
                  className={styles.grow}
                  value={categoryId}
                  onChange={(event) => setCategoryId(event.target.value)}
                >
                  <option value="">—</option>
                  {choices.map((choice) => (
                    <option key={choice.id} value={choice.id}>
                      {choice.label}
                    </option>
                  ))}
                </Select>
                <Button
                  variant="outline"
                  size="icon"
                  aria-label={
                    kind === "expense"
                      ? t("finance.categories.newExpense")
                      : t("finance.categories.newIncome")
                  }
                  onClick={() => setCreatingCategory(true)}
                >
                  <Plus aria-hidden="true" />
                </Button>
              </div>
            )}
          </Field>
          <Field label={t("finance.date")} className={styles.narrow}>
            {(control) => (
              <DateInput
                {...control}
                value={date}
                required
                onChange={(event) => event.target.value && setDate(event.target.value)}
              />
            )}
          </Field>
          <Field label={t("finance.comment")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                value={comment}
                onChange={(event) => setComment(event.target.value)}
              />
            )}
          </Field>
          {editing ? null : (
            <Button type="submit" disabled={add.isPending}>
              {t("finance.save")}
            </Button>
          )}
        </div>
        {editing ? null : <p className={styles.hint}>{t("finance.saveHint")}</p>}
      </form>
      {creatingCategory ? (
        <NewCategoryDialog
          kind={kind}
          onClose={() => setCreatingCategory(false)}
          onCreated={(id) => {
            setCategoryId(id);
            setCreatingCategory(false);
          }}
        />
      ) : null}
    </>
  );
}
