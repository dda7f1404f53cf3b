import { clsx } from "clsx";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "./Button";
import styles from "./Dialog.module.css";
import { useReturnFocus } from "./useReturnFocus";

export interface DialogProps {
  open: boolean;
  /**
   * Escape, a click on the backdrop and the close button ask to close; the owner decides, so a
   * dialog that is busy saving can stay open.
   */
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** Buttons, aligned right under the body. */
  footer?: ReactNode;
  className?: string;
  /** False for a dialog that must be answered: no close button, Escape and the backdrop do nothing. */
  dismissible?: boolean;
}

export function Dialog({
  open,
  onClose,
  title,
  description,
  children,
  footer,
  className,
  dismissible = true,
}: DialogProps) {
  const returnFocus = useReturnFocus();
  return (
    <DialogPrimitive.Root
      open={open}
      onOpenChange={(next) => (next || !dismissible ? undefined : onClose())}
    >
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={styles.backdrop} />
        <DialogPrimitive.Content className={clsx(styles.panel, className)} {...returnFocus}>
          <DialogPrimitive.Title className={styles.title}>{title}</DialogPrimitive.Title>
          {description ? (
            <DialogPrimitive.Description className={styles.description}>
              {description}
            </DialogPrimitive.Description>
          ) : (
            <DialogPrimitive.Description className="visually-hidden">
              {title}
            </DialogPrimitive.Description>
          )}
          <div className={styles.body}>{children}</div>
          {footer ? <div className={styles.footer}>{footer}</div> : null}
          {/* Last in tab order so that the first field, not the close button, gets focus on open. */}
          {dismissible ? (
            <DialogPrimitive.Close asChild>
              <Button
                variant="ghost"
                size="icon"
                className={styles.close}
                aria-label={t("common.close")}
              >
                <X aria-hidden="true" />
              </Button>
            </DialogPrimitive.Close>
          ) : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
