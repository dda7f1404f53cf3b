import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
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
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={t("goals.dropTitle")}
      description={t("goals.dropText")}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button
            variant="danger"
            disabled={reason === null || busy}
            onClick={() => reason && onDrop(reason)}
          >
            {t("goals.actions.drop")}
          </Button>
        </>
      }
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
    </Dialog>
  );
}
