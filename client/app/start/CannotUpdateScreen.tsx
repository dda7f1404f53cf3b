import { isCredentialStoreFailure } from "@data/start/storeFailure";
import { useStartOperations } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { t } from "@shell/i18n/translate";
import { GateAlertCard } from "./GateAlertCard";
import styles from "./GateAlertCard.module.css";

export function CannotUpdateScreen({ error }: { error: string | null }) {
  const startOperations = useStartOperations();
  // A locked keyring says nothing about the data: the way out is to unlock it and retry.
  const storeFailure = isCredentialStoreFailure(error);
  return (
    <GateAlertCard
      title={t(storeFailure ? "db.storeLockedTitle" : "db.migrationFailedTitle")}
      text={t(storeFailure ? "db.storeLockedText" : "db.migrationFailedText")}
    >
      {error ? (
        <pre className={styles.errorBlock} tabIndex={0}>
          {error}
        </pre>
      ) : null}
      <div className={styles.actions}>
        <Button onClick={() => void startOperations.init()}>{t("common.retry")}</Button>
        <Button variant="ghost" onClick={() => void startOperations.signOut()}>
          {t("auth.signOut")}
        </Button>
      </div>
    </GateAlertCard>
  );
}
