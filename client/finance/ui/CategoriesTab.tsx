import { clsx } from "clsx";
import { Archive, ArchiveRestore, CornerDownRight, Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { categoryLabel, categoryName, categoryTree } from "../categoryChoices";
import { CategoryInUseError } from "../financeRepository";
import type { FinanceBase } from "../loadFinance";
import { type Category, CATEGORY_COLORS, type Kind } from "../model";
import {
  useCreateCategory,
  useDeleteCategory,
  useMoveAndDeleteCategory,
  useUpdateCategory,
} from "../useFinanceMutations";
import styles from "./Finance.module.css";

type Editing = { category: Category | null; kind: Kind; parentId: string | null };

export function CategoriesTab({ base }: { base: FinanceBase }) {
  const toast = useToast();
  const update = useUpdateCategory();
  const remove = useDeleteCategory();
  const [editing, setEditing] = useState<Editing | null>(null);
  const [inUse, setInUse] = useState<{ category: Category; count: number } | null>(null);
  const byId = new Map(base.categories.map((c) => [c.id, c]));

  function deleteCategory(category: Category) {
    remove.mutate(category.id, {
      onError: (failure) => {
        if (failure instanceof CategoryInUseError && failure.count > 0) {
          setInUse({ category, count: failure.count });
        } else if (failure instanceof CategoryInUseError) {
          toast.error(t("finance.categories.hasChildren"));
        } else {
          toast.error(failure.message);
        }
      },
    });
  }

  return (
    <div className={styles.columns}>
      {(["expense", "income"] as const).map((kind) => (
        <SectionCard
          key={kind}
          title={t(`finance.kinds.${kind}`)}
          action={
            <Button
              size="small"
              variant="outline"
              onClick={() => setEditing({ category: null, kind, parentId: null })}
            >
              <Plus aria-hidden="true" /> {t("finance.categories.add")}
            </Button>
          }
        >
          <ul className={styles.list}>
            {categoryTree(base.categories, kind)
              .flat()
              .map((category) => (
                <li
                  key={category.id}
                  className={clsx(styles.item, category.parent_id && styles.child)}
                  data-testid="finance-category"
                >
                  <span
                    className={styles.dot}
                    style={{ background: category.color ?? "transparent" }}
                    aria-hidden="true"
                  />
                  <span className={clsx(styles.itemText, category.archived && styles.archived)}>
                    {categoryName(category)}
                    {category.archived ? (
                      <span className="visually-hidden"> ({t("finance.categories.archived")})</span>
                    ) : null}
                  </span>
                  {!category.parent_id && !category.archived ? (
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={`${t("finance.categories.addChild")}: ${categoryName(category)}`}
                      onClick={() => setEditing({ category: null, kind, parentId: category.id })}
                    >
                      <CornerDownRight aria-hidden="true" />
                    </Button>
                  ) : null}
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`${t("finance.categories.rename")}: ${categoryName(category)}`}
                    onClick={() => setEditing({ category, kind, parentId: category.parent_id })}
                  >
                    <Pencil aria-hidden="true" />
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`${
                      category.archived
                        ? t("finance.categories.unarchive")
                        : t("finance.categories.archive")
                    }: ${categoryName(category)}`}
                    onClick={() =>
                      update.mutate({ id: category.id, patch: { archived: !category.archived } })
                    }
                  >
                    {category.archived ? (
                      <ArchiveRestore aria-hidden="true" />
                    ) : (
                      <Archive aria-hidden="true" />
                    )}
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`${t("finance.categories.delete")}: ${categoryName(category)}`}
                    onClick={() => deleteCategory(category)}
                  >
                    <Trash2 aria-hidden="true" />
                  </Button>
                </li>
              ))}
          </ul>
        </SectionCard>
      ))}
      {editing ? (
        <CategoryDialog base={base} editing={editing} onClose={() => setEditing(null)} />
      ) : null}
      {inUse ? (
        <InUseDialog
          base={base}
          category={inUse.category}
          count={inUse.count}
          byId={byId}
          onClose={() => setInUse(null)}
        />
      ) : null}
    </div>
  );
}

function CategoryDialog({
  base,
  editing,
  onClose,
}: {
  base: FinanceBase;
  editing: Editing;
  onClose: () => void;
}) {
  const { category, kind } = editing;
  const create = useCreateCategory();
  const update = useUpdateCategory();
  const [name, setName] = useState(category ? categoryName(category) : "");
  const [parentId, setParentId] = useState(editing.parentId ?? "");
  const [color, setColor] = useState<string | null>(category?.color ?? null);
  const hasChildren =
    category !== null && base.categories.some((c) => c.parent_id === category.id && !c.deleted_at);
  const parents = base.categories.filter(
    (c) => c.kind === kind && !c.parent_id && !c.archived && !c.deleted_at && c.id !== category?.id,
  );
  const busy = create.isPending || update.isPending;

  function submit() {
    const trimmed = name.trim();
    if (trimmed === "") return;
    // A translated default name left as shown keeps its stored (Russian) name.
    const storedName = category && trimmed === categoryName(category) ? category.name : trimmed;
    const values = {
      name: storedName,
      parent_id: hasChildren ? null : parentId || null,
      color,
    };
    if (category) update.mutate({ id: category.id, patch: values }, { onSuccess: onClose });
    else create.mutate({ ...values, kind }, { onSuccess: onClose });
  }

  return (
    <FormDialog
      title={category ? t("finance.categories.editTitle") : t("finance.categories.add")}
      submitLabel={category ? t("common.save") : t("common.create")}
      submitDisabled={name.trim() === ""}
      busy={busy}
      onSubmit={submit}
      onClose={onClose}
    >
      <div className={styles.stack}>
        <Field label={t("finance.categories.name")}>
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          )}
        </Field>
        {hasChildren ? null : (
          <Field label={t("finance.categories.parent")}>
            {(control) => (
              <Select {...control} value={parentId} onChange={(e) => setParentId(e.target.value)}>
                <option value="">{t("finance.categories.noParent")}</option>
                {parents.map((parent) => (
                  <option key={parent.id} value={parent.id}>
                    {categoryName(parent)}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        )}
        <div role="group" aria-label={t("finance.categories.color")} className={styles.colors}>
          <button
            type="button"
            className={styles.colorChoice}
            aria-pressed={color === null}
            aria-label={t("finance.categories.noColor")}
            onClick={() => setColor(null)}
          />
          {CATEGORY_COLORS.map((value) => (
            <button
              key={value}
              type="button"
              className={styles.colorChoice}
              style={{ background: value }}
              aria-pressed={color === value}
              aria-label={value}
              onClick={() => setColor(value)}
            />
          ))}
        </div>
      </div>
    </FormDialog>
  );
}

function InUseDialog({
  base,
  category,
  count,
  byId,
  onClose,
}: {
  base: FinanceBase;
  category: Category;
  count: number;
  byId: ReadonlyMap<string, Category>;
  onClose: () => void;
}) {
  const moveAndDelete = useMoveAndDeleteCategory();
  const update = useUpdateCategory();
  const targets = base.categories.filter(
    (c) =>
      c.kind === category.kind &&
      !c.archived &&
      !c.deleted_at &&
      c.id !== category.id &&
      c.parent_id !== category.id,
  );
  const [target, setTarget] = useState(targets[0]?.id ?? "");
  const busy = moveAndDelete.isPending || update.isPending;
  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={t("finance.categories.inUseTitle", { n: count })}
      description={t("finance.categories.inUseText")}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button
            variant="outline"
            disabled={busy}
            onClick={() =>
              update.mutate({ id: category.id, patch: { archived: true } }, { onSuccess: onClose })
            }
          >
            {t("finance.categories.archive")}
          </Button>
          <Button
            variant="danger"
            disabled={busy || target === ""}
            onClick={() =>
              moveAndDelete.mutate({ from: category.id, to: target }, { onSuccess: onClose })
            }
          >
            {t("finance.categories.moveAndDelete")}
          </Button>
        </>
      }
    >
      <Field label={t("finance.categories.moveTo")}>
        {(control) => (
          <Select {...control} value={target} onChange={(e) => setTarget(e.target.value)}>
            {targets.map((c) => (
              <option key={c.id} value={c.id}>
                {categoryLabel(c, byId)}
              </option>
            ))}
          </Select>
        )}
      </Field>
    </Dialog>
  );
}
