import { useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { CURRENCIES, type Currency } from "@finance/currencies";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { useCreateBusiness } from "../useBusinessMutations";
import { useMainCurrency } from "../useBusinessQueries";
import styles from "./Business.module.css";

export function CreateBusinessDialog({
  onClose,
  onCreated,
}: {
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const [title, setTitle] = useState("");
  // The main currency until the person picks another, also when its setting arrives later.
  const main = useMainCurrency();
  const [picked, setCurrency] = useState<Currency | null>(null);
  const currency = picked ?? main;
  const create = useCreateBusiness();
  const toast = useToast();
  const submit = () => {
    create.mutateAsync({ title, currency }).then((business) => {
      onCreated(business.id);
      toast.success(t("business.created"));
      onClose();
    }, ignoreShownFailure);
  };
  return (
    <FormDialog
      title={t("business.create")}
      submitLabel={t("common.create")}
      submitDisabled={title.trim() === ""}
      busy={create.isPending}
      onSubmit={submit}
      onClose={onClose}
    >
      <div className={styles.stack}>
        <Field label={t("business.name")}>
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              value={title}
              onChange={(event) => setTitle(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("business.currency")}>
          {(control) => (
            <OptionSelect<Currency>
              {...control}
              value={currency}
              options={CURRENCIES}
              labelOf={(code) => code}
              onChange={setCurrency}
            />
          )}
        </Field>
      </div>
    </FormDialog>
  );
}
