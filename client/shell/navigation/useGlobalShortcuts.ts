import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { useNavItems } from "@shell/modules/shellModules";
import { dispatchCreate } from "./createEvent";
import { shortcutOf } from "./shortcuts";

/** Window-wide Ctrl+1…9, Ctrl+N and Ctrl+K; the browser's own meaning of these keys is dropped. */
export function useGlobalShortcuts(openPalette: () => void): void {
  const navigate = useNavigate();
  const navItems = useNavItems();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = shortcutOf(event);
      if (!action) return;
      event.preventDefault();
      // Holding the keys down must not open one dialog after another.
      if (event.repeat) return;
      if (action.kind === "go") {
        const item = navItems[action.itemIndex];
        if (item) void navigate({ to: item.path });
      } else if (action.kind === "create") {
        dispatchCreate();
      } else {
        openPalette();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate, navItems, openPalette]);
}
