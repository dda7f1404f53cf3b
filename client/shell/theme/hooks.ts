import { useSyncExternalStore } from "react";
import { photoStore } from "./photoStore";
import { startTheme } from "./themeStore";
import type { ThemeMode } from "./themeMode";

export function useTheme(): { mode: ThemeMode; setMode: (mode: ThemeMode) => void } {
  const store = startTheme();
  const mode = useSyncExternalStore(store.mode.subscribe, store.mode.get);
  return { mode, setMode: store.setMode };
}

export function usePhotos(): { on: boolean; toggle: () => void } {
  const store = photoStore();
  const on = useSyncExternalStore(store.on.subscribe, store.on.get);
  return { on, toggle: store.toggle };
}
