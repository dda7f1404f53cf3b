import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";

interface ConfirmDeleteDialogProps {
  title: string;
  busy: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function ConfirmDeleteDialog({ title, busy, onClose, onConfirm }: ConfirmDeleteDialogProps) {
  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={t("goals.deleteConfirm")}
      description={title}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button variant="danger" onClick={onConfirm} disabled={busy} autoFocus>
            {t("goals.actions.delete")}
          </Button>
        </>
      }
    />
  );
}
