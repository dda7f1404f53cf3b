import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { TextArea } from "@shell/ui/TextInput";
import { dropReason } from "../status";
import styles from "./GoalForms.module.css";

interface DropGoalDialogProps {
  busy: boolean;
  onClose: () => void;
  onDrop: (reason: string) => void;
}

export function DropGoalDialog({ busy, onClose, onDrop }: DropGoalDialogProps) {
  const [text, setText] = useState("");
  const reason = dropReason(text);
  return (
    <FormDialog
      title={t("goals.dropTitle")}
      description={t("goals.dropText")}
      submitLabel={t("goals.actions.drop")}
      submitVariant="danger"
      submitDisabled={reason === null}
      busy={busy}
      onSubmit={() => reason && onDrop(reason)}
      onClose={onClose}
    >
      <div className={styles.form}>
        <Field label={t("goals.fields.reason")}>
          {(control) => (
            <TextArea
              {...control}
              autoFocus
              value={text}
              onChange={(e) => setText(e.target.value)}
            />
          )}
        </Field>
      </div>
    </FormDialog>
  );
}
