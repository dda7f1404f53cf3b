import { createContext, useContext } from "react";
import type { ToastKind } from "./toastQueue";

export interface Toaster {
  show(text: string, kind?: ToastKind): void;
  info(text: string): void;
  success(text: string): void;
  error(text: string): void;
}

export const ToastContext = createContext<Toaster | null>(null);

/** Short messages at the bottom right; needs the ToastProvider at the interface's root. */
export function useToast(): Toaster {
  const toaster = useContext(ToastContext);
  if (!toaster) throw new Error("useToast needs a ToastProvider above it");
  return toaster;
}
