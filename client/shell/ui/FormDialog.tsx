import { useId, type FormEvent, type ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { Button, type ButtonVariant } from "./Button";
import { Dialog } from "./Dialog";

export interface FormDialogProps {
  title: ReactNode;
  description?: ReactNode;
  /** The submit button's text ("Create", "Save"). */
  submitLabel: string;
  submitVariant?: ButtonVariant;
  /** The submit button stays disabled, e.g. until a required text is typed. */
  submitDisabled?: boolean;
  /** While saving, the buttons wait and the dialog cannot be closed. */
  busy?: boolean;
  /** Called on submit (the button or Enter in a field); the page does not reload. */
  onSubmit: () => void;
  onClose: () => void;
  children: ReactNode;
  className?: string;
}

/** A dialog around a form with Cancel and a submit button in its footer. Shown while mounted. */
export function FormDialog({
  title,
  description,
  submitLabel,
  submitVariant = "primary",
  submitDisabled = false,
  busy = false,
  onSubmit,
  onClose,
  children,
  className,
}: FormDialogProps) {
  const formId = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy && !submitDisabled) onSubmit();
  };
  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={title}
      description={description}
      className={className}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button
            type="submit"
            form={formId}
            variant={submitVariant}
            disabled={busy || submitDisabled}
          >
            {submitLabel}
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
