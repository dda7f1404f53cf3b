import { useState } from "react";
import { formatDate } from "@shell/format/format";
import { numberFieldMessage, readNumberField } from "@shell/format/numberField";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import { useSaveOwnRate } from "../useFinanceMutations";

/**
 * A rate the person enters for a currency and date the server has none for: units of the
 * currency for 1 USD, as the rate cache keeps them.
 */
export function OwnRateDialog({
  missing,
  onClose,
}: {
  missing: readonly { quote: string; date: string }[];
  onClose: () => void;
}) {
  const toast = useToast();
  const save = useSaveOwnRate();
  const options = missing.map((item) => `${item.date} ${item.quote}`);
  const [choice, setChoice] = useState(options[0] ?? "");
  const [text, setText] = useState("");
  const [date = "", quote = ""] = choice.split(" ");
  const read = readNumberField(text);
  const error =
    text.trim() === ""
      ? undefined
      : !read.ok
        ? numberFieldMessage(read)
        : read.value <= 0
          ? t("finance.ownRate.positive")
          : undefined;
  return (
    <FormDialog
      title={t("finance.ownRate.title")}
      description={t("finance.ownRate.text")}
      submitLabel={t("common.save")}
      submitDisabled={choice === "" || !read.ok || read.value <= 0}
      busy={save.isPending}
      onClose={onClose}
      onSubmit={() => {
        if (!read.ok || read.value <= 0) return;
        save.mutate(
          { date, quote, rate: String(read.value) },
          {
            onSuccess: () => {
              toast.success(t("finance.ownRate.saved"));
              onClose();
            },
          },
        );
      }}
    >
      <Field label={t("finance.ownRate.which")}>
        {(control) => (
          <OptionSelect
            {...control}
            value={choice}
            options={options}
            labelOf={(option) => {
              const [day = "", code = ""] = option.split(" ");
              return `${code} · ${formatDate(day, "long")}`;
            }}
            onChange={setChoice}
          />
        )}
      </Field>
      <TextField
        label={t("finance.ownRate.rate", { quote })}
        inputMode="decimal"
        autoFocus
        error={error}
        value={text}
        onValueChange={setText}
      />
    </FormDialog>
  );
}
