import { Sparkles, Trash2 } from "lucide-react";
import { type FormEvent, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatMoney } from "@finance/money";
import { readPositiveMoney } from "@finance/moneyField";
import { costCategory } from "../recordForm";
import { MonthSwitcher } from "@shell/ui/MonthSwitcher";
import { translateName } from "@shell/i18n/builtinNames";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { compareMonth, costShares } from "../figures";
import type { Business, CostCategory, RecordKind } from "../model";
import { useAddRecord, useRemoveRecord } from "../useBusinessMutations";
import { useBusinessData } from "../useBusinessQueries";
import styles from "./Business.module.css";
import { BusinessReviewDialog } from "./BusinessReviewDialog";
import { FigureCards } from "./FigureCards";
import { ReadFailure } from "@shell/ui/ReadFailure";

export interface MonthProps {
  business: Business;
  month: string;
  onMonthChange: (month: string) => void;
}

function categoryName(categories: readonly CostCategory[], id: string | null): string {
  const category = id === null ? undefined : categories.find((c) => c.id === id);
  return category ? translateName(category.name) : t("business.noCategory");
}

export function MonthTab({ business, month, onMonthChange }: MonthProps) {
  const data = useBusinessData(business.id);
  const remove = useRemoveRecord();
  // The browser preview has no desktop host behind it, so it offers no assistant.
  const insideHost = useStartState().status !== "preview";
  const [reviewing, setReviewing] = useState(false);
  if (data.isPending) return <p className={styles.status}>{t("common.loading")}</p>;
  if (data.isError) return <ReadFailure error={data.error} onRetry={data.refetch} />;
  const { records, categories } = data.data;
  const comparison = compareMonth(records, month);
  const shares = costShares(comparison.current);
  const monthRecords = records.filter((record) => record.month === month);
  const money = (minor: number) => formatMoney(minor, business.currency);

  return (
    <div className={styles.stack}>
      <div className={styles.monthBar}>
        <MonthSwitcher month={month} onChange={onMonthChange} />
        {insideHost ? (
          <Button variant="outline" onClick={() => setReviewing(true)}>
            <Sparkles aria-hidden="true" size={16} />
            {t("ai.businessButton")}
          </Button>
        ) : null}
      </div>
      {reviewing ? (
        <BusinessReviewDialog
          business={business}
          data={data.data}
          month={month}
          onClose={() => setReviewing(false)}
        />
      ) : null}
      <FigureCards summary={comparison.current} currency={business.currency} changes={comparison} />
      <RecordForm business={business} month={month} categories={categories} />
      {shares.length > 0 ? (
        <SectionCard title={t("business.costsByCategory")}>
          <ul className={styles.list}>
            {shares.map((share) => (
              <li key={share.categoryId ?? ""} className={styles.share}>
                <div className={styles.shareHead}>
                  <span>{categoryName(categories, share.categoryId)}</span>
                  <span className={styles.amount}>
                    {money(share.amount)} · {share.percent} %
                  </span>
                </div>
                <div className={styles.bar} aria-hidden="true">
                  <div className={styles.barFill} style={{ width: `${share.percent}%` }} />
                </div>
              </li>
            ))}
          </ul>
        </SectionCard>
      ) : null}
      <SectionCard title={t("business.records")}>
        {monthRecords.length === 0 ? (
          <p className={styles.hint}>{t("business.noRecords")}</p>
        ) : (
          <ul className={styles.list} aria-label={t("business.records")}>
            {monthRecords.map((record) => (
              <li key={record.id} className={styles.item} data-business-record="">
                <span className={styles.itemText}>
                  <span>
                    {record.kind === "revenue"
                      ? t("business.kindRevenue")
                      : `${t("business.kindCost")} · ${categoryName(categories, record.category_id)}`}
                    {record.comment ? ` · ${record.comment}` : ""}
                  </span>
                </span>
                <span className={record.kind === "cost" ? styles.negative : styles.positive}>
                  <span className={styles.amount}>
                    {record.kind === "cost" ? "−" : "+"}
                    {money(record.amount_minor)}
                  </span>
                </span>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("business.deleteRecord")}
                  title={t("business.deleteRecord")}
                  onClick={() => remove.mutate(record.id)}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
    </div>
  );
}

function RecordForm({
  business,
  month,
  categories,
}: {
  business: Business;
  month: string;
  categories: readonly CostCategory[];
}) {
  const [kind, setKind] = useState<RecordKind>("revenue");
  const [amount, setAmount] = useState("");
  const [categoryId, setCategoryId] = useState("");
  const [comment, setComment] = useState("");
  const [invalid, setInvalid] = useState(false);
  const [noCategory, setNoCategory] = useState(false);
  const add = useAddRecord();
  const toast = useToast();
  const offered = categories.filter((category) => !category.archived);
  const offeredIds = offered.map((category) => category.id);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Nothing is saved while the amount cannot be read as a positive sum.
    const minor = readPositiveMoney(amount, business.currency);
    if (minor === null) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    const category = costCategory(kind, offeredIds, categoryId);
    setNoCategory(!category.ok);
    if (!category.ok) return;
    add
      .mutateAsync({
        businessId: business.id,
        input: {
          month,
          kind,
          amount_minor: minor,
          category_id: category.categoryId,
          comment,
        },
      })
      .then(() => {
        setAmount("");
        setComment("");
        toast.success(t("business.added"));
      }, ignoreShownFailure);
  };

  return (
    <SectionCard title={t("business.add")}>
      <form className={styles.row} onSubmit={submit} noValidate aria-label={t("business.add")}>
        <Field label={t("business.kind")} className={styles.narrow}>
          {(control) => (
            <OptionSelect<RecordKind>
              {...control}
              value={kind}
              options={["revenue", "cost"]}
              labelOf={(value) =>
                value === "revenue" ? t("business.kindRevenue") : t("business.kindCost")
              }
              onChange={setKind}
            />
          )}
        </Field>
        <Field
          label={`${t("business.amount")}, ${business.currency}`}
          error={invalid ? t("business.invalidAmount") : undefined}
          className={styles.narrow}
        >
          {(control) => (
            <TextInput
              {...control}
              inputMode="decimal"
              value={amount}
              onChange={(event) => {
                setAmount(event.target.value);
                setInvalid(false);
              }}
            />
          )}
        </Field>
        {kind === "cost" && offered.length > 0 ? (
          <Field
            label={t("business.category")}
            className={styles.narrow}
            error={noCategory ? t("business.chooseCategory") : undefined}
          >
            {(control) => (
              <OptionSelect
                {...control}
                value={offeredIds.includes(categoryId) ? categoryId : ""}
                options={["", ...offeredIds]}
                labelOf={(id) => (id === "" ? "—" : categoryName(categories, id))}
                onChange={(id) => {
                  setCategoryId(id);
                  setNoCategory(false);
                }}
              />
            )}
          </Field>
        ) : null}
        <Field label={t("business.comment")} className={styles.grow}>
          {(control) => (
            <TextInput
              {...control}
              value={comment}
              onChange={(event) => setComment(event.target.value)}
            />
          )}
        </Field>
        <Button type="submit" disabled={amount.trim() === "" || add.isPending}>
          {t("business.add")}
        </Button>
      </form>
    </SectionCard>
  );
}
