import { useRef } from "react";

/**
 * Radix dialogs give focus back only to their own trigger; ours open from shortcuts, menus and
 * buttons anywhere. These handlers remember what had focus when the dialog opened and return
 * focus there on close, if that element is still on the page.
 */
export function useReturnFocus(): {
  onOpenAutoFocus: () => void;
  onCloseAutoFocus: (event: Event) => void;
} {
  const opener = useRef<HTMLElement | null>(null);
  return {
    onOpenAutoFocus: () => {
      opener.current =
        document.activeElement instanceof HTMLElement ? document.activeElement : null;
    },
    onCloseAutoFocus: (event) => {
      event.preventDefault();
      const element = opener.current;
      opener.current = null;
      if (element?.isConnected) element.focus();
    },
  };
}
