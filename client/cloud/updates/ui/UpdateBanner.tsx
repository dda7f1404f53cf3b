import { useEffect, useSyncExternalStore } from "react";
import { bridge } from "@data/bridge/invoke";
import { settingDefaults } from "@data/settings/defaults";
import { t } from "@shell/i18n/translate";
import { whenIdle } from "@shell/idle";
import { Button } from "@shell/ui/Button";
import { hostUpdateStatus } from "../updateService";
import { bannerShown, scheduleChecks } from "../updateStatus";
import styles from "./UpdateBanner.module.css";

/**
 * The update banner, alive as long as the application layout. Its first appearance (after the
 * first screen) starts the checks: one now, then every `updates.check_interval_hours`.
 */
export function UpdateBanner() {
  const status = hostUpdateStatus();
  const state = useSyncExternalStore(status.subscribe, status.get);
  useEffect(() => {
    let cancelled = false;
    // Once the first screen has settled, so the check never competes with its reads.
    const idle = whenIdle(() => {
      void bridge.mode().then((mode) => {
        if (cancelled || mode === "preview") return;
        scheduleChecks(
          () => void status.checkNow(),
          Number(settingDefaults["updates.check_interval_hours"]),
        );
      });
    });
    return () => {
      cancelled = true;
      idle.cancel();
    };
  }, [status]);
  if (!bannerShown(state) || !state.available) return null;
  return (
    <div role="status" className={styles.banner} data-update-banner>
      <p className={styles.title}>{t("update.available", { version: state.available.version })}</p>
      {state.installing && state.progress !== null ? (
        <p className={styles.detail}>
          {t("update.progress", { pct: Math.round(state.progress * 100) })}
        </p>
      ) : null}
      {state.error ? (
        <p className={styles.error} data-update-error>
          {state.error}
        </p>
      ) : null}
      <div className={styles.actions}>
        <Button size="small" disabled={state.installing} onClick={() => void status.install()}>
          {state.installing ? t("update.installing") : t("update.installRestart")}
        </Button>
        <Button
          size="small"
          variant="ghost"
          disabled={state.installing}
          onClick={() => status.later()}
        >
          {t("update.later")}
        </Button>
      </div>
    </div>
  );
}
