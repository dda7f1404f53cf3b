import { useState } from "react";
import { useHasBot } from "@cloud/cloudContext";
import { t } from "@shell/i18n/translate";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import { DateInput, Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { categoryChoices } from "../categoryChoices";
import { CURRENCIES, type Currency, isCurrency } from "../currencies";
import type { FinanceBase } from "../loadFinance";
import type { Kind, RecurringRule } from "../model";
import { minorToInput } from "../money";
import { readPositiveMoney } from "../moneyField";
import { nextDateOnSave, PERIODS, type Period, readRemindDays } from "../recurrence";
import { useSaveRule } from "../useFinanceMutations";
import { useToday } from "../useFinanceQueries";
import styles from "./Finance.module.css";

export function RuleEditor({
  base,
  rule,
  onClose,
}: {
  base: FinanceBase;
  rule: RecurringRule | null;
  onClose: () => void;
}) {
  const today = useToday();
  const toast = useToast();
  const save = useSaveRule();
  const [title, setTitle] = useState(rule?.title ?? "");
  const [kind, setKind] = useState<Kind>(rule?.kind ?? "expense");
  const [categoryId, setCategoryId] = useState(rule?.category_id ?? "");
  const [currency, setCurrency] = useState<Currency>(
    rule && isCurrency(rule.currency) ? rule.currency : base.main,
  );
  const [amount, setAmount] = useState(rule ? minorToInput(rule.amount_minor, rule.currency) : "");
  const [period, setPeriod] = useState<Period>(rule?.period ?? "monthly");
  const [anchor, setAnchor] = useState(rule?.anchor_date ?? today);
  const [remind, setRemind] = useState(rule ? rule.remind_days !== null : true);
  const [remindDays, setRemindDays] = useState(String(rule?.remind_days ?? 1));
  const [active, setActive] = useState(rule?.active ?? true);
  // Only the chat bot sends the reminder; a stored choice stays as it is without one.
  const hasBot = useHasBot();
  const minor = readPositiveMoney(amount, currency);
  const ready = title.trim() !== "" && minor !== null && categoryId !== "";
  const choices = categoryChoices(base.categories, kind, []);

  function submit() {
    if (!ready || minor === null) return;
    save.mutate(
      {
        id: rule?.id ?? null,
        values: {
          kind,
          title: title.trim(),
          amount_minor: minor,
          currency,
          category_id: categoryId,
          account_id: null,
          period,
          anchor_date: anchor,
          next_date: nextDateOnSave(rule, period, anchor, today),
          remind_days: remind ? readRemindDays(remindDays) : null,
          active,
        },
      },
      {
        onSuccess: () => {
          toast.success(t("finance.recurring.saved"));
          onClose();
        },
      },
    );
  }

  return (
    <FormDialog
      title={rule?.title ?? t("finance.recurring.add")}
      submitLabel={t("common.save")}
      submitDisabled={!ready}
      busy={save.isPending}
      onSubmit={submit}
      onClose={onClose}
    >
      <div className={styles.stack}>
        <Field label={t("finance.recurring.title")}>
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              placeholder={t("finance.recurring.titlePh")}
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          )}
        </Field>
        <SegmentedControl
          label={t("finance.recurring.kindLabel")}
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
        <Field label={t("finance.category")}>
          {(control) => (
            <Select {...control} value={categoryId} onChange={(e) => setCategoryId(e.target.value)}>
              <option value="">—</option>
              {choices.map((choice) => (
                <option key={choice.id} value={choice.id}>
                  {choice.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <div className={styles.row}>
          <Field label={t("finance.amount")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                inputMode="decimal"
                value={amount}
                onChange={(e) => setAmount(e.target.value)}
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
        </div>
        <div className={styles.row}>
          <Field label={t("finance.recurring.periodLabel")} className={styles.grow}>
            {(control) => (
              <OptionSelect
                {...control}
                value={period}
                options={PERIODS}
                labelOf={(value) => t(`finance.recurring.period.${value}`)}
                onChange={setPeriod}
              />
            )}
          </Field>
          <Field
            label={t("finance.recurring.anchor")}
            hint={t("finance.recurring.anchorHint")}
            className={styles.grow}
          >
            {(control) => (
              <DateInput
                {...control}
                value={anchor}
                onChange={(e) => e.target.value && setAnchor(e.target.value)}
              />
            )}
          </Field>
        </div>
        {hasBot ? (
          <div className={styles.row}>
            <Checkbox
              label={t("finance.recurring.remind")}
              checked={remind}
              onChange={(e) => setRemind(e.target.checked)}
            />
            <TextInput
              className={styles.narrow}
              aria-label={t("finance.recurring.remindDays")}
              type="number"
              min={0}
              max={14}
              disabled={!remind}
              value={remindDays}
              onChange={(e) => setRemindDays(e.target.value)}
            />
            <span>{t("finance.recurring.remindDays")}</span>
          </div>
        ) : null}
        {rule ? (
          <Checkbox
            label={t("finance.recurring.active")}
            checked={active}
            onChange={(e) => setActive(e.target.checked)}
          />
        ) : null}
      </div>
    </FormDialog>
  );
}
