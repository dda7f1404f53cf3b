import { QueryClientContext } from "@tanstack/react-query";
import { X } from "lucide-react";
import {
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { clsx } from "clsx";
import { t } from "@shell/i18n/translate";
import { watchMutationFailures } from "./mutationFailures";
import { ToastContext, type Toaster } from "./toastContext";
import {
  dropToast,
  pushToast,
  toastDuration,
  type ToastAction,
  type ToastItem,
  type ToastKind,
} from "./toastQueue";
import styles from "./Toast.module.css";

/**
 * The toast area. Under a query client it also shows the failure of every mutation that did not
 * opt out, so screens do not write their own error toasts.
 */
export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<readonly ToastItem[]>([]);
  const nextId = useRef(1);
  const queryClient = useContext(QueryClientContext);

  const dismiss = useCallback((id: number) => setToasts((list) => dropToast(list, id)), []);
  const toaster = useMemo<Toaster>(() => {
    const show = (text: string, kind: ToastKind = "info", action?: ToastAction) => {
      const id = nextId.current++;
      setToasts((list) =>
        pushToast(list, action ? { id, kind, text, action } : { id, kind, text }),
      );
    };
    return {
      show,
      info: (text, action) => show(text, "info", action),
      success: (text, action) => show(text, "success", action),
      error: (text) => show(text, "error"),
    };
  }, []);

  useEffect(
    () =>
      queryClient
        ? watchMutationFailures(queryClient.getMutationCache(), toaster.error)
        : undefined,
    [queryClient, toaster],
  );

  return (
    <ToastContext.Provider value={toaster}>
      {children}
      <section className={styles.stack} aria-live="polite">
        {toasts.map((toast) => (
          <Toast key={toast.id} toast={toast} onDismiss={dismiss} />
        ))}
      </section>
    </ToastContext.Provider>
  );
}

function Toast({ toast, onDismiss }: { toast: ToastItem; onDismiss: (id: number) => void }) {
  useEffect(() => {
    const timer = window.setTimeout(() => onDismiss(toast.id), toastDuration(toast));
    return () => window.clearTimeout(timer);
  }, [toast, onDismiss]);

  return (
    <div
      role={toast.kind === "error" ? "alert" : "status"}
      className={clsx(styles.toast, styles[toast.kind])}
    >
      <p className={styles.text}>{toast.text}</p>
      {toast.action ? (
        <button
          type="button"
          className={styles.action}
          onClick={() => {
            onDismiss(toast.id);
            toast.action?.onAction();
          }}
        >
          {toast.action.label}
        </button>
      ) : null}
      <button
        type="button"
        className={styles.close}
        aria-label={t("common.close")}
        onClick={() => onDismiss(toast.id)}
      >
        <X aria-hidden="true" />
      </button>
    </div>
  );
}
