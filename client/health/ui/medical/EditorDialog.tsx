import { type FormEvent, type ReactNode, useId } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";

/**
 * A medical editor: Cancel, Save and, where offered, Delete and a second save that keeps the
 * dialog open for the next entry.
 */
export function EditorDialog({
  title,
  busy,
  onSave,
  onSaveAndNext,
  onDelete,
  onClose,
  children,
}: {
  title: ReactNode;
  busy: boolean;
  onSave: () => void;
  onSaveAndNext?: () => void;
  onDelete?: () => void;
  onClose: () => void;
  children: ReactNode;
}) {
  const formId = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy) onSave();
  };
  return (
    <Dialog
      open
      title={title}
      onClose={() => (busy ? undefined : onClose())}
      footer={
        <>
          {onDelete ? (
            <Button variant="danger" onClick={onDelete} disabled={busy}>
              {t("common.delete")}
            </Button>
          ) : null}
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          {onSaveAndNext ? (
            <Button variant="secondary" onClick={onSaveAndNext} disabled={busy}>
              {`${t("common.save")} +`}
            </Button>
          ) : null}
          <Button type="submit" form={formId} variant="primary" disabled={busy}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <form id={formId} onSubmit={submit} noValidate>
        {children}
      </form>
    </Dialog>
  );
}
