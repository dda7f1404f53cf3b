import { Trash2 } from "lucide-react";
import { type ChangeEvent, type FormEvent, useId, useMemo, useRef, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { DataTable } from "@shell/ui/DataTable";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { categoryChoices, categoryName } from "../categoryChoices";
import type { FinanceBase } from "../loadFinance";
import type { StatementRule } from "../model";
import { formatMoney } from "../money";
import { columnChoices, STATEMENT_FIELDS, type StatementField } from "../statements/columns";
import type { ImportProgress } from "../statements/importStatement";
import {
  kindSign,
  type LoadedStatement,
  loadStatement,
  previewPage,
  readFailureText,
  ruleCategoryLabel,
  rulePattern,
  STATEMENT_ACCEPT,
  STATEMENT_BANKS,
  statementPreview,
  withCorrectedColumn,
  declinedCount,
} from "../statements/importSession";
import type { PreviewLine } from "../statements/preview";
import { readStatementFile } from "../statements/readStatementFile";
import {
  useAddStatementRule,
  useDeleteStatementRule,
  useImportStatement,
} from "../useFinanceMutations";
import { useStatementRules } from "../useFinanceQueries";
import styles from "./Finance.module.css";
import own from "./StatementImportDialog.module.css";

const NO_RULES: readonly StatementRule[] = [];

export function StatementImportDialog({
  base,
  onClose,
}: {
  base: FinanceBase;
  onClose: () => void;
}) {
  const toast = useToast();
  const rules = useStatementRules().data ?? NO_RULES;
  const run = useImportStatement();
  const [loaded, setLoaded] = useState<LoadedStatement | null>(null);
  const [chosen, setChosen] = useState<ReadonlyMap<string, string>>(new Map());
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const busy = run.isPending;

  const preview = useMemo(
    () => (loaded ? statementPreview(loaded, base.categories, rules, base.main, chosen) : []),
    [loaded, base.categories, rules, base.main, chosen],
  );

  async function readFile(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again reads it again.
    event.target.value = "";
    if (!file) return;
    try {
      const rows = await readStatementFile(file);
      setLoaded(loadStatement(file.name, rows));
      setChosen(new Map());
    } catch (failure) {
      // Nothing of an earlier file stays importable under a name that is no longer shown.
      setLoaded(null);
      toast.error(`${t("finance.import.readError")}: ${readFailureText(file.name, failure, t)}`);
    }
  }

  function startImport() {
    if (busy || preview.length === 0) return;
    setProgress(null);
    run.mutateAsync({ preview, onProgress: setProgress }).then((result) => {
      toast.success(t("finance.import.done", { added: result.added, dup: result.duplicates }));
      onClose();
    }, ignoreShownFailure);
  }

  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={t("finance.import.title")}
      description={t("finance.import.text", { banks: STATEMENT_BANKS })}
      className={own.panel}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button onClick={startImport} disabled={busy || preview.length === 0}>
            {t("finance.import.run", { n: preview.length })}
          </Button>
        </>
      }
    >
      <div className={styles.stack}>
        <div className={styles.row}>
          <Button variant="outline" onClick={() => picker.current?.click()} disabled={busy}>
            {t("finance.import.choose")}
          </Button>
          <input
            ref={picker}
            type="file"
            accept={STATEMENT_ACCEPT}
            hidden
            aria-label={t("finance.import.choose")}
            onChange={(event) => void readFile(event)}
          />
          {loaded ? <span className={own.fileName}>{loaded.fileName}</span> : null}
        </div>
        {loaded ? (
          <ColumnChoices
            loaded={loaded}
            disabled={busy}
            onChange={(field, column) => setLoaded(withCorrectedColumn(loaded, field, column))}
          />
        ) : null}
        {loaded ? (
          <Preview
            base={base}
            preview={preview}
            declined={declinedCount(loaded)}
            disabled={busy}
            onChoose={(ref, categoryId) => setChosen(new Map(chosen).set(ref, categoryId))}
          />
        ) : null}
        {progress && busy ? <ImportProgressBar progress={progress} /> : null}
        <StatementRules base={base} disabled={busy} />
      </div>
    </Dialog>
  );
}

function ImportProgressBar({ progress }: { progress: ImportProgress }) {
  const text = t("finance.import.progress", { done: progress.done, total: progress.total });
  return (
    <div className={own.section} role="status">
      <ProgressBar
        label={text}
        value={progress.total === 0 ? 100 : (progress.done / progress.total) * 100}
      />
      <span>{text}</span>
    </div>
  );
}

function ColumnChoices({
  loaded,
  disabled,
  onChange,
}: {
  loaded: LoadedStatement;
  disabled: boolean;
  onChange: (field: StatementField, column: number | null) => void;
}) {
  const choices = columnChoices(loaded.rows[loaded.headerRow] ?? []);
  return (
    <fieldset className={own.section}>
      <legend className={own.heading}>{t("finance.import.columns")}</legend>
      <div className={own.columns}>
        {STATEMENT_FIELDS.map((field) => (
          <Field key={field} label={t(`finance.import.field.${field}`)}>
            {(control) => (
              <Select
                {...control}
                disabled={disabled}
                value={loaded.map[field] ?? ""}
                onChange={(event) =>
                  onChange(field, event.target.value === "" ? null : Number(event.target.value))
                }
              >
                <option value="">—</option>
                {choices.map((choice) => (
                  <option key={choice.column} value={choice.column}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        ))}
      </div>
    </fieldset>
  );
}

interface ShownLine {
  item: PreviewLine;
  index: number;
}

function Preview({
  base,
  preview,
  declined,
  disabled,
  onChoose,
}: {
  base: FinanceBase;
  preview: readonly PreviewLine[];
  /** Operations skipped because their status says declined or failed. */
  declined: number;
  disabled: boolean;
  onChoose: (ref: string, categoryId: string) => void;
}) {
  const declinedNote =
    declined > 0 ? (
      <p className={styles.status} data-testid="statement-declined">
        {t("finance.import.declined", { n: declined })}
      </p>
    ) : null;
  if (preview.length === 0) {
    return (
      <>
        {declinedNote}
        <p className={styles.status}>{t("finance.import.noLines")}</p>
      </>
    );
  }
  const { shown, more } = previewPage(preview);
  const caption = t("finance.import.preview", { n: preview.length });
  return (
    <section className={own.section} aria-label={caption}>
      <p className={own.heading}>{caption}</p>
      {declinedNote}
      <DataTable<ShownLine>
        caption={caption}
        rows={shown.map((item, index) => ({ item, index }))}
        rowKey={(row) => String(row.index)}
        columns={[
          {
            key: "date",
            header: t("finance.date"),
            cell: ({ item }) => formatDate(item.line.date),
          },
          {
            key: "description",
            header: t("finance.import.field.description"),
            cell: ({ item }) => item.line.description,
          },
          {
            key: "category",
            header: t("finance.category"),
            cell: ({ item }) => (
              <Select
                aria-label={t("finance.import.lineCategory", {
                  text: item.line.description || formatDate(item.line.date),
                })}
                disabled={disabled}
                value={item.category?.id ?? ""}
                onChange={(event) => onChoose(item.ref, event.target.value)}
              >
                {item.category ? null : <option value="">—</option>}
                {categoryChoices(base.categories, item.line.kind, []).map((choice) => (
                  <option key={choice.id} value={choice.id}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            ),
          },
          {
            key: "amount",
            header: t("finance.amount"),
            align: "right",
            cell: ({ item }) =>
              `${kindSign(item.line.kind)}${formatMoney(item.amountMinor, item.currency)}`,
          },
        ]}
      />
      {more > 0 ? <p className={styles.status}>{t("finance.import.more", { n: more })}</p> : null}
    </section>
  );
}

function StatementRules({ base, disabled }: { base: FinanceBase; disabled: boolean }) {
  const rules = useStatementRules().data ?? [];
  const add = useAddStatementRule();
  const remove = useDeleteStatementRule();
  const headingId = useId();
  const [pattern, setPattern] = useState("");
  const [categoryId, setCategoryId] = useState("");
  const byId = new Map(base.categories.map((c) => [c.id, c]));
  const offered = base.categories.filter((c) => !c.archived && !c.deleted_at);
  const storedPattern = rulePattern(pattern);
  const ready = storedPattern !== null && categoryId !== "" && !add.isPending && !disabled;

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!ready || storedPattern === null) return;
    add.mutateAsync({ pattern: storedPattern, category_id: categoryId }).then(() => {
      setPattern("");
      setCategoryId("");
    }, ignoreShownFailure);
  }

  return (
    <section className={own.section} aria-labelledby={headingId}>
      <p id={headingId} className={own.heading}>
        {t("finance.import.rules")}
      </p>
      <p className={styles.hint}>{t("finance.import.rulesHint")}</p>
      {rules.length > 0 ? (
        <ul className={own.rules}>
          {rules.map((rule) => (
            <li key={rule.id} className={own.rule}>
              <span className={styles.grow}>
                «{rule.pattern}» → {categoryName(byId.get(rule.category_id))}
              </span>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("finance.import.deleteRule", { pattern: rule.pattern })}
                disabled={disabled || remove.isPending}
                onClick={() => remove.mutate(rule.id)}
              >
                <Trash2 aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
      <form className={styles.row} onSubmit={submit} noValidate>
        <TextInput
          className={styles.grow}
          aria-label={t("finance.import.rulePattern")}
          placeholder={t("finance.import.rulePattern")}
          value={pattern}
          disabled={disabled}
          onChange={(event) => setPattern(event.target.value)}
        />
        <Select
          className={styles.grow}
          aria-label={t("finance.category")}
          value={categoryId}
          disabled={disabled}
          onChange={(event) => setCategoryId(event.target.value)}
        >
          <option value="">—</option>
          {offered.map((category) => (
            <option key={category.id} value={category.id}>
              {ruleCategoryLabel(category)}
            </option>
          ))}
        </Select>
        <Button type="submit" variant="outline" disabled={!ready}>
          {t("finance.import.addRule")}
        </Button>
      </form>
    </section>
  );
}
