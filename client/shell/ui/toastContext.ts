import { createContext, useContext } from "react";
import type { ToastAction, ToastKind } from "./toastQueue";

export interface Toaster {
  show(text: string, kind?: ToastKind, action?: ToastAction): void;
  info(text: string, action?: ToastAction): void;
  /** With an action such as `{ label: t("common.undo"), onAction }` for a change that can be taken back. */
  success(text: string, action?: ToastAction): void;
  error(text: string): void;
}

export const ToastContext = createContext<Toaster | null>(null);

/** One short message at a time, bottom left; needs the ToastProvider at the interface's root. */
export function useToast(): Toaster {
  const toaster = useContext(ToastContext);
  if (!toaster) throw new Error("useToast needs a ToastProvider above it");
  return toaster;
}
