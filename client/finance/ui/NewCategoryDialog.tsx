import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { TextInput } from "@shell/ui/TextInput";
import type { Kind } from "../model";
import { useCreateCategory } from "../useFinanceMutations";

/** The entry form's quick "+": a top-level category of the kind, chosen at once. */
export function NewCategoryDialog({
  kind,
  onClose,
  onCreated,
}: {
  kind: Kind;
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const [name, setName] = useState("");
  const create = useCreateCategory();
  return (
    <FormDialog
      title={
        kind === "expense" ? t("finance.categories.newExpense") : t("finance.categories.newIncome")
      }
      submitLabel={t("common.create")}
      submitDisabled={name.trim() === ""}
      busy={create.isPending}
      onClose={onClose}
      onSubmit={() =>
        create.mutate(
          { kind, name: name.trim(), parent_id: null, color: null },
          { onSuccess: (category) => onCreated(category.id) },
        )
      }
    >
      <Field label={t("finance.categories.name")} hint={t("finance.categories.manageHint")}>
        {(control) => (
          <TextInput
            {...control}
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        )}
      </Field>
    </FormDialog>
  );
}
