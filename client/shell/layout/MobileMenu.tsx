import * as DialogPrimitive from "@radix-ui/react-dialog";
import type { ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { Sidebar } from "./Sidebar";
import styles from "./ShellLayout.module.css";

export interface MobileMenuProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  footer?: ReactNode;
}

/** The sidebar as an overlay for windows narrower than the medium breakpoint. */
export function MobileMenu({ open, onOpenChange, footer }: MobileMenuProps) {
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={styles.menuBackdrop} />
        <DialogPrimitive.Content className={styles.menuPanel} aria-describedby={undefined}>
          <DialogPrimitive.Title className="visually-hidden">{t("nav.menu")}</DialogPrimitive.Title>
          <Sidebar footer={footer} onNavigate={() => onOpenChange(false)} />
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
