import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { useNavItems } from "@shell/modules/shellModules";
import { dispatchCreate } from "./createEvent";
import { isTextEntry, shortcutOf } from "./shortcuts";

/**
 * Window-wide Ctrl+1…9, Ctrl+N, Ctrl+K and "?" (outside text fields); the browser's own meaning
 * of these keys is dropped.
 */
export function useGlobalShortcuts(openPalette: () => void, openHelp: () => void): void {
  const navigate = useNavigate();
  const navItems = useNavItems();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = shortcutOf(event);
      if (!action) return;
      if (action.kind === "help" && isTextEntry(event.target as HTMLElement | null)) return;
      event.preventDefault();
      // Holding the keys down must not open one dialog after another.
      if (event.repeat) return;
      if (action.kind === "go") {
        const item = navItems[action.itemIndex];
        if (item) void navigate({ to: item.path });
      } else if (action.kind === "create") {
        dispatchCreate();
      } else if (action.kind === "palette") {
        openPalette();
      } else {
        openHelp();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate, navItems, openPalette, openHelp]);
}
