import * as DialogPrimitive from "@radix-ui/react-dialog";
import type { ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { useReturnFocus } from "@shell/ui/useReturnFocus";
import { Sidebar } from "./Sidebar";
import styles from "./ShellLayout.module.css";

export interface MobileMenuProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  footer?: ReactNode;
}

/** The sidebar as an overlay for windows narrower than the medium breakpoint. */
export function MobileMenu({ open, onOpenChange, footer }: MobileMenuProps) {
  const returnFocus = useReturnFocus();
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={styles.menuBackdrop} />
        <DialogPrimitive.Content
          className={styles.menuPanel}
          aria-describedby={undefined}
          {...returnFocus}
        >
          <DialogPrimitive.Title className="visually-hidden">{t("nav.menu")}</DialogPrimitive.Title>
          <Sidebar footer={footer} onNavigate={() => onOpenChange(false)} />
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
