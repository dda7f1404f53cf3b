import { clsx } from "clsx";
import { Pencil, Trash2, Wallet } from "lucide-react";
import { useDeferredValue, useId, useMemo, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import type { DraggedItem } from "@shell/dnd/dropZones";
import { DropZone } from "@shell/dnd/DropZone";
import { useDragging } from "@shell/dnd/useDrag";
import { addDays } from "@data/days";
import { formatDate, formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { EmptyState } from "@shell/ui/EmptyState";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { DateInput, Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { categoryLabel, categoryName, withChildren } from "../categoryChoices";
import type { TransactionFilter } from "../financeRepository";
import type { FinanceBase } from "../loadFinance";
import type { Kind, Transaction } from "../model";
import { formatMoney } from "../money";
import { convert, missingRates, takesOwnRate, totals } from "../rates";
import { useDeleteTransaction, useUpdateTransaction } from "../useFinanceMutations";
import { monthFilter } from "../financePrefetch";
import { useToday, useTransactions } from "../useFinanceQueries";
import { EntryForm } from "./EntryForm";
import styles from "./Finance.module.css";
import { DueBlock } from "./RecurringTab";
import { OwnRateDialog } from "./OwnRateDialog";
import { TotalsCards } from "./TotalsCards";
import { ReadFailure } from "@shell/ui/ReadFailure";

type KindFilter = "all" | Kind;

export function TransactionsTab({ base }: { base: FinanceBase }) {
  const today = useToday();
  const [from, setFrom] = useState(() => monthFilter(today).from);
  const [to, setTo] = useState(() => monthFilter(today).to);
  const [kind, setKind] = useState<KindFilter>("all");
  const [categoryId, setCategoryId] = useState("");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<Transaction | null>(null);
  const [rateFor, setRateFor] = useState<{ quote: string; date: string }[] | null>(null);

  const filter = useMemo<TransactionFilter>(() => {
    const value: TransactionFilter = { from, to };
    if (kind !== "all") value.kind = kind;
    if (categoryId) value.categoryIds = withChildren(base.categories, categoryId);
    if (search.trim()) value.search = search;
    return value;
  }, [from, to, kind, categoryId, search, base.categories]);
  const list = useTransactions(filter);
  const rows = list.data ?? [];
  const filterCategories = base.categories.filter(
    (c) => !c.deleted_at && (kind === "all" || c.kind === kind),
  );
  const byId = new Map(base.categories.map((c) => [c.id, c]));

  return (
    <div className={styles.stack}>
      <DueBlock />
      <EntryForm key={base.main} base={base} recentReady={!list.isPending} />
      <div className={styles.row} role="group" aria-label={t("finance.filters.label")}>
        <Field label={t("finance.filters.from")} className={styles.narrow}>
          {(control) => (
            <DateInput
              {...control}
              value={from}
              onChange={(e) => e.target.value && setFrom(e.target.value)}
            />
          )}
        </Field>
        <Field label={t("finance.filters.to")} className={styles.narrow}>
          {(control) => (
            <DateInput
              {...control}
              value={to}
              onChange={(e) => e.target.value && setTo(e.target.value)}
            />
          )}
        </Field>
        <Field label={t("finance.filters.kind")} className={styles.narrow}>
          {(control) => (
            <OptionSelect<KindFilter>
              {...control}
              value={kind}
              options={["all", "expense", "income"]}
              labelOf={(value) => t(`finance.kinds.${value}`)}
              onChange={(value) => {
                setKind(value);
                setCategoryId("");
              }}
            />
          )}
        </Field>
        <Field label={t("finance.filters.category")} className={styles.grow}>
          {(control) => (
            <Select {...control} value={categoryId} onChange={(e) => setCategoryId(e.target.value)}>
              <option value="">{t("finance.filters.allCategories")}</option>
              {filterCategories.map((category) => (
                <option key={category.id} value={category.id}>
                  {categoryLabel(category, byId)}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label={t("finance.filters.search")} className={styles.grow}>
          {(control) => (
            <TextInput
              {...control}
              type="search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          )}
        </Field>
      </div>
      <TotalsCards
        totals={totals(rows, base.main, base.rates)}
        main={base.main}
        onEnterRate={() => setRateFor(missingRates(rows, base.main, base.rates))}
      />
      {rateFor && rateFor.length > 0 ? (
        <OwnRateDialog missing={rateFor} onClose={() => setRateFor(null)} />
      ) : null}
      {list.isPending ? (
        <p className={styles.status}>{t("common.loading")}</p>
      ) : list.isError ? (
        <ReadFailure error={list.error} onRetry={list.refetch} />
      ) : rows.length === 0 ? (
        <EmptyState icon={<Wallet />} title={t("finance.empty")} text={t("finance.emptyText")} />
      ) : (
        <TransactionList base={base} rows={rows} onEdit={setEditing} />
      )}
      {editing ? (
        <EditDialog base={base} transaction={editing} onClose={() => setEditing(null)} />
      ) : null}
    </div>
  );
}

function EditDialog({
  base,
  transaction,
  onClose,
}: {
  base: FinanceBase;
  transaction: Transaction;
  onClose: () => void;
}) {
  const formId = useId();
  return (
    <Dialog
      open
      onClose={onClose}
      title={t("finance.edit")}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" form={formId}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <EntryForm base={base} editing={transaction} onDone={onClose} formId={formId} />
    </Dialog>
  );
}

interface DayGroup {
  date: string;
  rows: Transaction[];
}

function groupByDay(rows: readonly Transaction[]): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const row of rows) {
    const last = groups[groups.length - 1];
    if (last && last.date === row.date) last.rows.push(row);
    else groups.push({ date: row.date, rows: [row] });
  }
  return groups;
}

const TX = ["tx"] as const;

/** Rows drawn in the first frame; the rest of the month follows in a background render. */
const FIRST_SCREEN_ROWS = 40;

function TransactionList({
  base,
  rows,
  onEdit,
}: {
  base: FinanceBase;
  rows: readonly Transaction[];
  onEdit: (transaction: Transaction) => void;
}) {
  const toast = useToast();
  const remove = useDeleteTransaction();
  const update = useUpdateTransaction();
  const rowLimit = useDeferredValue(Number.POSITIVE_INFINITY, FIRST_SCREEN_ROWS);
  let budget = rowLimit;
  const dragging = useDragging();
  const dragged =
    dragging?.kind === "tx" ? (rows.find((row) => row.id === dragging.id) ?? null) : null;
  const byId = new Map(base.categories.map((c) => [c.id, c]));

  const moveTo = (date: string) => (item: DraggedItem) => {
    const moving = rows.find((row) => row.id === item.id);
    if (!moving || moving.date === date) return;
    update
      .mutateAsync({ id: moving.id, patch: { date } })
      .then(
        () => toast.success(t("finance.movedTo", { date: formatDate(date, "long") })),
        ignoreShownFailure,
      );
  };

  return (
    <div className={styles.stack}>
      {dragged ? (
        <div className={styles.dropZones}>
          {[addDays(dragged.date, -1), addDays(dragged.date, 1)].map((date, index) => (
            <DropZone
              key={date}
              name={`finance:shift:${date}`}
              kinds={TX}
              onDrop={moveTo(date)}
              className={styles.dropZone}
            >
              {t(index === 0 ? "finance.dropBefore" : "finance.dropAfter", {
                date: formatDate(date, "dayMonth"),
              })}
            </DropZone>
          ))}
        </div>
      ) : null}
      {groupByDay(rows).map((group) => {
        // A day's sum counts all its rows, also those not drawn yet.
        const shown = budget > 0 ? group.rows.slice(0, budget) : [];
        budget -= shown.length;
        if (shown.length === 0) return null;
        let spent = 0;
        for (const row of group.rows) {
          if (row.kind !== "expense") continue;
          spent += convert(row.amount_minor, row.currency, base.main, row.date, base.rates) ?? 0;
        }
        return (
          <DropZone
            as="section"
            key={group.date}
            name={`finance:day:${group.date}`}
            kinds={TX}
            onDrop={moveTo(group.date)}
            aria-label={formatDate(group.date, "long")}
            className={styles.dayDrop}
          >
            <h3 className={styles.dayHeader}>
              <span>
                {formatWeekday(group.date)}, {formatDate(group.date, "dayMonth")}
              </span>
              {spent > 0 ? <span>−{formatMoney(spent, base.main)}</span> : null}
            </h3>
            <ul className={styles.list}>
              {shown.map((row) => {
                const category = byId.get(row.category_id);
                const converted =
                  row.currency === base.main
                    ? null
                    : convert(row.amount_minor, row.currency, base.main, row.date, base.rates);
                return (
                  <DraggableListItem
                    key={row.id}
                    kind="tx"
                    itemId={row.id}
                    className={styles.item}
                    data-testid="finance-tx"
                  >
                    <span className={styles.itemText}>
                      {category ? categoryLabel(category, byId) : categoryName(null)}
                      {row.comment ? ` · ${row.comment}` : ""}
                    </span>
                    <span className={clsx(styles.amount, row.kind === "income" && styles.positive)}>
                      {row.kind === "income" ? "+" : "−"}
                      {formatMoney(row.amount_minor, row.currency)}
                      {row.currency === base.main ? null : (
                        <span className={styles.sub}>
                          {converted === null
                            ? t("finance.noFx")
                            : `≈ ${formatMoney(converted, base.main)}`}
                          {converted !== null &&
                          takesOwnRate(row.currency, base.main, row.date, base.rates, base.ownRates)
                            ? ` · ${t("finance.ownRate.mark")}`
                            : null}
                        </span>
                      )}
                    </span>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={t("finance.editTx")}
                      onClick={() => onEdit(row)}
                    >
                      <Pencil aria-hidden="true" />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={t("finance.deleteTx")}
                      onClick={() =>
                        remove.mutate(row.id, {
                          onSuccess: () => toast.success(t("finance.deleted")),
                        })
                      }
                    >
                      <Trash2 aria-hidden="true" />
                    </Button>
                  </DraggableListItem>
                );
              })}
            </ul>
          </DropZone>
        );
      })}
    </div>
  );
}
