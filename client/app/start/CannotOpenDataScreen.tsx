import { lazy, Suspense, useState } from "react";
import { useStartOperations } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { t } from "@shell/i18n/translate";
import { GateAlertCard } from "./GateAlertCard";
import styles from "./GateAlertCard.module.css";

// Only this rare screen needs the import dialog: its code stays out of the first chunk.
const ImportDialog = lazy(() =>
  import("@cloud/ui/DataDialogs").then((m) => ({ default: m.ImportDialog })),
);

/**
 * The data file exists but its key is missing or wrong. Restoring from an export runs the
 * import dialog; its success makes the start state ready.
 */
export function CannotOpenDataScreen() {
  const startOperations = useStartOperations();
  const [busy, setBusy] = useState(false);
  const [importing, setImporting] = useState(false);
  const run = (action: () => Promise<void>) => async () => {
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  };
  return (
    <GateAlertCard title={t("db.openFailedTitle")} text={t("db.openFailedText")}>
      <div className={styles.actions}>
        <Button variant="outline" disabled={busy} onClick={() => setImporting(true)}>
          {t("db.restoreFromExport")}
        </Button>
        <Button variant="danger" disabled={busy} onClick={run(startOperations.startOver)}>
          {t("db.startOver")}
        </Button>
        <p className={styles.hint}>{t("db.startOverHint")}</p>
        <Button variant="ghost" disabled={busy} onClick={run(startOperations.signOut)}>
          {t("auth.signOut")}
        </Button>
      </div>
      {importing ? (
        <Suspense fallback={null}>
          <ImportDialog
            open
            onClose={() => setImporting(false)}
            onDone={() => startOperations.afterImport()}
          />
        </Suspense>
      ) : null}
    </GateAlertCard>
  );
}
