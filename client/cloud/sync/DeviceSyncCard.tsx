import { useQuery, useQueryClient } from "@tanstack/react-query";
import { RefreshCw, Smartphone } from "lucide-react";
import { useState } from "react";
import { markEverythingStale } from "@data/queryClient";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { ConfirmDialog } from "@shell/ui/ConfirmDialog";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import { passwordProblem, type DeviceSync, type JoinMode } from "./deviceSync";
import { useDeviceSync, useSyncStatus } from "./deviceSyncContext";
import { actionErrorText, cardForm } from "./syncCard";
import { MIN_SYNC_PASSWORD } from "./syncCrypto";
import styles from "./DeviceSync.module.css";

/** The device-sync card of the account page; only inside the desktop host. */
export function DeviceSyncCard() {
  const deviceSync = useDeviceSync();
  const { status } = useStartState();
  if (!deviceSync || status === "preview") return null;
  return <DeviceSyncCardBody deviceSync={deviceSync} />;
}

function formatTime(iso: string): string {
  return new Date(iso).toLocaleString();
}

function DeviceSyncCardBody({ deviceSync }: { deviceSync: DeviceSync }) {
  const sync = useSyncStatus(deviceSync);
  const toast = useToast();
  const queryClient = useQueryClient();
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const [mode, setMode] = useState<JoinMode>("replace");
  const [passwordForm, setPasswordForm] = useState(false);
  const [confirmReset, setConfirmReset] = useState(false);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const serverKey = useQuery({
    queryKey: ["devsync", "serverKey", sync.status],
    queryFn: async () => (await deviceSync.serverKey()) !== null,
    enabled: sync.status !== "unknown" && sync.status !== "on",
    retry: false,
  });
  const userData = useQuery({
    queryKey: ["devsync", "hasUserData", sync.status],
    queryFn: () => deviceSync.hasUserData(),
    enabled: sync.status !== "on",
    retry: false,
  });
  const hasKey = serverKey.isError ? null : serverKey.data;
  const form = cardForm(sync.status, hasKey);

  const act = async (action: () => Promise<unknown>, success: string) => {
    setError(null);
    setWorking(true);
    try {
      await action();
      setPassword("");
      setRepeat("");
      setPasswordForm(false);
      setConfirmReset(false);
      await markEverythingStale(queryClient);
      toast.success(success);
    } catch (failure) {
      setError(actionErrorText(failure));
    } finally {
      setWorking(false);
      setConfirmReset(false);
    }
  };
  const checked = (action: () => Promise<unknown>, success: string) => {
    const problem = passwordProblem(password, repeat);
    if (problem) setError(problem);
    else void act(action, success);
  };
  const busy = working || sync.busy;
  const passwordFields = (label: string) => (
    <>
      <TextField
        label={label}
        type="password"
        autoComplete="new-password"
        value={password}
        disabled={working}
        onValueChange={setPassword}
      />
      <TextField
        label={t("devsync.passwordRepeat")}
        hint={t("devsync.passwordHint", { n: MIN_SYNC_PASSWORD })}
        type="password"
        autoComplete="new-password"
        value={repeat}
        disabled={working}
        onValueChange={setRepeat}
      />
    </>
  );

  return (
    <SectionCard icon={<Smartphone />} title={t("devsync.title")}>
      <div className={styles.stack}>
        <p className={styles.text}>{t("devsync.text")}</p>
        {form === "on" ? (
          <>
            <p className={styles.line}>
              {t("devsync.on")} ·{" "}
              {t("devsync.lastSync", {
                time: sync.lastSync ? formatTime(sync.lastSync) : t("devsync.never"),
              })}
            </p>
            {sync.lastStats ? (
              <p className={styles.muted}>
                {t("devsync.stats", {
                  applied: sync.lastStats.applied,
                  pushed: sync.lastStats.pushed,
                })}
                {sync.pending > 0 ? ` · ${t("devsync.pending", { n: sync.pending })}` : ""}
              </p>
            ) : null}
            {sync.error ? <p className={styles.error}>{sync.error}</p> : null}
            <div className={styles.buttons}>
              <Button
                variant="outline"
                disabled={busy}
                onClick={() => {
                  setError(null);
                  deviceSync
                    .syncNow()
                    .catch((failure: unknown) => setError(actionErrorText(failure)));
                }}
              >
                <RefreshCw aria-hidden="true" className={sync.busy ? styles.spin : undefined} />
                {t("devsync.syncNow")}
              </Button>
              <Button variant="outline" disabled={busy} onClick={() => setPasswordForm(true)}>
                {t("devsync.changePassword")}
              </Button>
              <Button
                variant="ghost"
                disabled={busy}
                onClick={() => void act(() => deviceSync.disconnect(), t("devsync.disconnected"))}
              >
                {t("devsync.disconnect")}
              </Button>
            </div>
            {passwordForm ? (
              <form
                className={styles.stack}
                onSubmit={(event) => {
                  event.preventDefault();
                  checked(() => deviceSync.changePassword(password), t("devsync.passwordChanged"));
                }}
              >
                {passwordFields(t("devsync.newPassword"))}
                <div className={styles.buttons}>
                  <Button type="submit" disabled={working}>
                    {t("common.save")}
                  </Button>
                  <Button
                    type="button"
                    variant="ghost"
                    disabled={working}
                    onClick={() => {
                      setPasswordForm(false);
                      setPassword("");
                      setRepeat("");
                    }}
                  >
                    {t("common.cancel")}
                  </Button>
                </div>
              </form>
            ) : null}
          </>
        ) : null}
        {form === "join" ? (
          <form
            className={styles.stack}
            onSubmit={(event) => {
              event.preventDefault();
              if (!password) return;
              const chosen = userData.data === true ? mode : "replace";
              void act(() => deviceSync.join(password, chosen), t("devsync.joined"));
            }}
          >
            {sync.status === "mismatch" ? (
              <p className={styles.error}>{t("devsync.keyChanged")}</p>
            ) : null}
            <p className={styles.line}>{t("devsync.joinText")}</p>
            <TextField
              label={t("devsync.password")}
              type="password"
              autoComplete="current-password"
              value={password}
              disabled={working}
              onValueChange={setPassword}
            />
            {userData.data === true ? (
              <fieldset className={styles.modes}>
                <legend>{t("devsync.hasData")}</legend>
                {(["replace", "merge"] as const).map((choice) => (
                  <label key={choice}>
                    <input
                      type="radio"
                      name="devsync-mode"
                      value={choice}
                      checked={mode === choice}
                      disabled={working}
                      onChange={() => setMode(choice)}
                    />{" "}
                    {choice === "replace" ? t("devsync.modeReplace") : t("devsync.modeMerge")}
                  </label>
                ))}
              </fieldset>
            ) : null}
            <div className={styles.buttons}>
              <Button type="submit" disabled={working || !password}>
                {t("devsync.join")}
              </Button>
            </div>
          </form>
        ) : null}
        {form === "enable" ? (
          <form
            className={styles.stack}
            onSubmit={(event) => {
              event.preventDefault();
              checked(() => deviceSync.enable(password), t("devsync.enabled"));
            }}
          >
            {passwordFields(t("devsync.password"))}
            <div className={styles.buttons}>
              <Button type="submit" disabled={working}>
                {t("devsync.enable")}
              </Button>
            </div>
          </form>
        ) : null}
        {working ? (
          <p className={styles.muted} role="status">
            {t("devsync.working")}
          </p>
        ) : null}
        {error ? (
          <p className={styles.error} role="alert">
            {error}
          </p>
        ) : null}
        {sync.status === "on" || hasKey === true ? (
          <div className={styles.buttons}>
            <Button variant="ghost" disabled={working} onClick={() => setConfirmReset(true)}>
              {t("devsync.reset")}
            </Button>
          </div>
        ) : null}
      </div>
      {confirmReset ? (
        <ConfirmDialog
          title={t("devsync.reset")}
          description={t("devsync.resetConfirm")}
          confirmLabel={t("devsync.reset")}
          danger
          busy={working}
          onConfirm={() => void act(() => deviceSync.startOver(), t("devsync.disconnected"))}
          onClose={() => setConfirmReset(false)}
        />
      ) : null}
    </SectionCard>
  );
}
