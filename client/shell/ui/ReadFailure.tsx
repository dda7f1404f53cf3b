import { errorText } from "@data/bridge/errorText";
import { t } from "@shell/i18n/translate";
import { Button } from "./Button";
import styles from "./ReadFailure.module.css";

export interface ReadFailureProps {
  error: unknown;
  onRetry: () => unknown;
}

/**
 * What a page or a card shows in place of data it could not read: the reason and a Retry, never
 * an endless "Loading…".
 */
export function ReadFailure({ error, onRetry }: ReadFailureProps) {
  return (
    <div className={styles.failure} role="alert" data-testid="read-failure">
      <p className={styles.reason}>{t("common.readFailed", { reason: errorText(error) })}</p>
      <Button size="small" variant="outline" onClick={() => void onRetry()}>
        {t("common.retry")}
      </Button>
    </div>
  );
}
