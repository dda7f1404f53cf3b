import { credentialStoreProblem } from "@data/start/storeFailure";
import { useStartOperations } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { t } from "@shell/i18n/translate";
import { GateAlertCard } from "./GateAlertCard";
import styles from "./GateAlertCard.module.css";

function texts(problem: ReturnType<typeof credentialStoreProblem>) {
  switch (problem) {
    case "no_service":
      return { title: t("db.storeMissingTitle"), text: t("db.storeMissingText") };
    case "locked":
      return { title: t("db.storeLockedTitle"), text: t("db.storeLockedText") };
    default:
      return { title: t("db.migrationFailedTitle"), text: t("db.migrationFailedText") };
  }
}

export function CannotUpdateScreen({ error }: { error: string | null }) {
  const startOperations = useStartOperations();
  // A keyring problem says nothing about the data: the way out is to start or unlock the
  // keyring and retry. The store's own words stay available, folded, for whoever fixes it.
  const problem = credentialStoreProblem(error);
  const { title, text } = texts(problem);
  const details = error ? (
    <pre className={styles.errorBlock} tabIndex={0}>
      {error}
    </pre>
  ) : null;
  return (
    <GateAlertCard title={title} text={text}>
      {problem && details ? (
        <details>
          <summary>{t("db.technicalDetails")}</summary>
          {details}
        </details>
      ) : (
        details
      )}
      <div className={styles.actions}>
        <Button onClick={() => void startOperations.init()}>{t("common.retry")}</Button>
        <Button variant="ghost" onClick={() => void startOperations.signOut()}>
          {t("auth.signOut")}
        </Button>
      </div>
    </GateAlertCard>
  );
}
