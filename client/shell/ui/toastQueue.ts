export type ToastKind = "info" | "success" | "error";

export interface ToastItem {
  readonly id: number;
  readonly kind: ToastKind;
  readonly text: string;
}

/** Errors stay long enough to be read in full; confirmations pass quickly. */
export function toastDuration(kind: ToastKind): number {
  return kind === "error" ? 8000 : 2500;
}

/** Newest last: the stack grows upwards from the bottom corner. */
export function pushToast(toasts: readonly ToastItem[], toast: ToastItem): readonly ToastItem[] {
  return [...toasts, toast];
}

export function dropToast(toasts: readonly ToastItem[], id: number): readonly ToastItem[] {
  return toasts.filter((toast) => toast.id !== id);
}
