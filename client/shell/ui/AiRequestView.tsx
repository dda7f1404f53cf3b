import { LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "./Button";
import styles from "./AiRequestView.module.css";

/** Where an assistant request stands; the request itself belongs to the dialog's domain. */
export type AiRequestStatus =
  { status: "thinking" } | { status: "failed"; error: string } | { status: "done" };

/**
 * The body every assistant dialog shares: the thinking line while the request runs, the error
 * with "Ask again" when it failed, and the result (drawn by `children`) once it answered.
 */
export function AiRequestView({
  state,
  onRetry,
  children,
}: {
  state: AiRequestStatus;
  onRetry: () => void;
  children: () => ReactNode;
}) {
  if (state.status === "thinking") {
    return (
      <p className={styles.thinking} role="status">
        <LoaderCircle aria-hidden="true" size={18} className={styles.spinner} />
        {t("ai.thinking")}
      </p>
    );
  }
  if (state.status === "failed") {
    return (
      <div className={styles.failure}>
        <p role="alert">{state.error}</p>
        <Button size="small" variant="outline" onClick={onRetry}>
          {t("ai.retry")}
        </Button>
      </div>
    );
  }
  return <>{children()}</>;
}

/** The reminder under every assistant result that it is a draft to check. */
export function AiDraftNote() {
  return <p className={styles.draft}>{t("ai.draft")}</p>;
}
