/**
 * The toast area shows one message at a time: a newer message replaces the one on screen, so
 * messages never pile up over the page's own buttons. A message may offer one action (Undo).
 */
export type ToastKind = "info" | "success" | "error";

export interface ToastAction {
  label: string;
  onAction: () => void;
}

export interface ToastItem {
  readonly id: number;
  readonly kind: ToastKind;
  readonly text: string;
  readonly action?: ToastAction;
}

/** Errors stay long enough to be read in full, and an offered action long enough to be reached. */
export function toastDuration(toast: Pick<ToastItem, "kind" | "action">): number {
  if (toast.kind === "error") return 8000;
  return toast.action ? 6000 : 2500;
}

export function pushToast(_toasts: readonly ToastItem[], toast: ToastItem): readonly ToastItem[] {
  return [toast];
}

export function dropToast(toasts: readonly ToastItem[], id: number): readonly ToastItem[] {
  return toasts.filter((toast) => toast.id !== id);
}
