import { useSyncExternalStore } from "react";

/**
 * Whether the journal manager is open. The sidebar's heading opens it and the dialog lives in
 * the layout, so the two meet here rather than through a parent component.
 */
let open = false;
const listeners = new Set<() => void>();

function setOpen(next: boolean) {
  if (open === next) return;
  open = next;
  for (const listener of listeners) listener();
}

export const openJournalManager = () => setOpen(true);
export const closeJournalManager = () => setOpen(false);

export function useJournalManagerOpen(): boolean {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => open,
  );
}
