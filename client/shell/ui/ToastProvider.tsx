import { X } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { ToastContext, type Toaster } from "./toastContext";
import { dropToast, pushToast, toastDuration, type ToastItem, type ToastKind } from "./toastQueue";
import styles from "./Toast.module.css";

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<readonly ToastItem[]>([]);
  const nextId = useRef(1);

  const dismiss = useCallback((id: number) => setToasts((list) => dropToast(list, id)), []);
  const toaster = useMemo<Toaster>(() => {
    const show = (text: string, kind: ToastKind = "info") => {
      const id = nextId.current++;
      setToasts((list) => pushToast(list, { id, kind, text }));
    };
    return {
      show,
      info: (text) => show(text, "info"),
      success: (text) => show(text, "success"),
      error: (text) => show(text, "error"),
    };
  }, []);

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
    const timer = window.setTimeout(() => onDismiss(toast.id), toastDuration(toast.kind));
    return () => window.clearTimeout(timer);
  }, [toast, onDismiss]);

  return (
    <div
      role={toast.kind === "error" ? "alert" : "status"}
      className={`${styles.toast} ${styles[toast.kind]}`}
    >
      <p className={styles.text}>{toast.text}</p>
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
