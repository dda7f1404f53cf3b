import { FileDown, FileLock2, FileUp } from "lucide-react";
import { type FormEvent, type ReactNode, useRef, useState } from "react";
import { errorText } from "@data/bridge/errorText";
import { bridge, invoke } from "@data/bridge/invoke";
import { useStartState } from "@shell/session/startContext";
import { localeTag, t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import {
  createDataTransfer,
  type DataTransfer,
  type FilterNames,
  fileNameOf,
  maxUploadBytes,
  minPasswordLength,
  passwordState,
  UploadTooLargeError,
} from "../dataTransfer";
import { useDeviceSync } from "../sync/deviceSyncContext";
import styles from "./DataDialogs.module.css";

/**
 * The data card of the account page and its three dialogs: encrypted export, open export and
 * import. The import dialog also serves the cannot-open-data screen's restore action.
 */
const hostTransfer = createDataTransfer(invoke, async () => (await bridge.mode()) === "browser");

const filterNames = (): FilterNames => ({ dovrik: t("data.fileFilter"), zip: t("data.zipFilter") });

/** Enter in a field acts as the dialog's main button. */
function onSubmit(action: () => void) {
  return (event: FormEvent) => {
    event.preventDefault();
    action();
  };
}

function useGoogleSub(): string | null {
  return useStartState().session?.google_sub ?? null;
}

interface DialogProps {
  open: boolean;
  onClose: () => void;
  /** The host's data commands; tests hand in their own. */
  transfer?: DataTransfer;
}

export function EncryptedExportDialog({ open, onClose, transfer = hostTransfer }: DialogProps) {
  const toast = useToast();
  const googleSub = useGoogleSub();
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const [busy, setBusy] = useState(false);
  const state = passwordState(password, repeat);
  const close = () => {
    if (busy) return;
    setPassword("");
    setRepeat("");
    onClose();
  };
  const run = async () => {
    if (!state.ready || busy || !googleSub) return;
    setBusy(true);
    try {
      if (await transfer.inBrowser()) {
        await transfer.downloadExport("encrypted", { googleSub, password });
      } else {
        // A failing picker is reported like a failing export, never swallowed.
        const path = await transfer.chooseExportPath("dovrik", filterNames());
        if (!path) {
          setBusy(false);
          return;
        }
        await transfer.exportEncrypted(googleSub, path, password);
      }
      toast.success(t("data.exported"));
      setPassword("");
      setRepeat("");
      setBusy(false);
      onClose();
    } catch (failure) {
      toast.error(errorText(failure));
      setBusy(false);
    }
  };
  const shortText = t("data.passwordShort", { n: minPasswordLength });
  return (
    <Dialog
      open={open}
      onClose={close}
      title={t("data.exportEncrypted")}
      description={t("data.exportEncryptedHint")}
      footer={
        <Button disabled={!state.ready || busy} onClick={() => void run()}>
          {busy ? t("data.working") : t("data.choose")}
        </Button>
      }
    >
      <form className={styles.fields} onSubmit={onSubmit(() => void run())}>
        <Field
          label={t("data.password")}
          hint={shortText}
          error={state.tooShort ? shortText : undefined}
        >
          {(control) => (
            <TextInput
              {...control}
              type="password"
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.currentTarget.value)}
            />
          )}
        </Field>
        <Field
          label={t("data.passwordRepeat")}
          error={state.mismatch ? t("data.passwordMismatch") : undefined}
        >
          {(control) => (
            <TextInput
              {...control}
              type="password"
              autoComplete="new-password"
              value={repeat}
              onChange={(e) => setRepeat(e.currentTarget.value)}
            />
          )}
        </Field>
        <p className={styles.warning}>{t("data.passwordWarning")}</p>
        {/* Lets Enter submit the form; the footer button is the visible one. */}
        <button type="submit" hidden />
      </form>
    </Dialog>
  );
}

export function OpenExportDialog({ open, onClose, transfer = hostTransfer }: DialogProps) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const run = async () => {
    setBusy(true);
    try {
      if (await transfer.inBrowser()) {
        await transfer.downloadExport("open", {});
      } else {
        const path = await transfer.chooseExportPath("zip", filterNames());
        if (!path) {
          setBusy(false);
          return;
        }
        await transfer.exportOpen(path);
      }
      toast.success(t("data.exported"));
      setBusy(false);
      onClose();
    } catch (failure) {
      toast.error(errorText(failure));
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={open}
      onClose={() => {
        if (!busy) onClose();
      }}
      title={t("data.openWarningTitle")}
      footer={
        <>
          <Button variant="ghost" disabled={busy} onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button disabled={busy} onClick={() => void run()}>
            {t("data.choose")}
          </Button>
        </>
      }
    >
      <p className={styles.text}>{t("data.openWarning")}</p>
    </Dialog>
  );
}

export interface ImportDialogProps extends DialogProps {
  /** After a successful import. */
  onDone: () => void;
}

export function ImportDialog({
  open,
  onClose,
  onDone,
  transfer = hostTransfer,
}: ImportDialogProps) {
  const toast = useToast();
  const googleSub = useGoogleSub();
  const [path, setPath] = useState<string | null>(null);
  // Browser mode: the file the person picked in the browser, uploaded on import.
  const [file, setFile] = useState<File | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const [otherAccountDate, setOtherAccountDate] = useState<string | null>(null);
  const clear = () => {
    setPath(null);
    setFile(null);
    setPassword("");
    setError("");
    setOtherAccountDate(null);
  };
  const close = () => {
    if (busy) return;
    clear();
    onClose();
  };
  const choose = async () => {
    try {
      if (await transfer.inBrowser()) {
        picker.current?.click();
        return;
      }
      const chosen = await transfer.chooseImportPath(filterNames());
      if (chosen) setPath(chosen);
    } catch (failure) {
      toast.error(errorText(failure));
    }
  };
  const run = async (allowOtherAccount: boolean) => {
    if (!googleSub || (!path && !file) || !password || busy) return;
    setBusy(true);
    setError("");
    try {
      const answer = file
        ? await transfer.uploadImport(file, googleSub, password, allowOtherAccount)
        : await transfer.import(googleSub, path ?? "", password, allowOtherAccount);
      if (answer.status === "other_account") {
        setOtherAccountDate(answer.created_at);
        setBusy(false);
        return;
      }
      toast.success(t("data.imported"));
      clear();
      setBusy(false);
      onClose();
      onDone();
    } catch (failure) {
      setError(
        failure instanceof UploadTooLargeError
          ? t("data.uploadTooLarge", { mb: maxUploadBytes / 1024 / 1024 })
          : errorText(failure),
      );
      setBusy(false);
    }
  };

  if (otherAccountDate !== null) {
    const date = new Date(otherAccountDate).toLocaleDateString(localeTag());
    return (
      <Dialog
        open={open}
        onClose={close}
        title={t("data.otherAccountTitle")}
        footer={
          <>
            <Button variant="ghost" disabled={busy} onClick={() => setOtherAccountDate(null)}>
              {t("common.cancel")}
            </Button>
            <Button variant="danger" disabled={busy} onClick={() => void run(true)}>
              {busy ? t("data.importing") : t("data.otherAccountYes")}
            </Button>
          </>
        }
      >
        <p className={styles.text}>{t("data.otherAccount", { date })}</p>
      </Dialog>
    );
  }
  const canRun = (path !== null || file !== null) && password !== "" && !busy;
  return (
    <Dialog
      open={open}
      onClose={close}
      title={t("data.importTitle")}
      description={t("data.importConfirm")}
      footer={
        <Button disabled={!canRun} onClick={() => void run(false)}>
          {busy ? t("data.importing") : t("data.importRun")}
        </Button>
      }
    >
      <div className={styles.chooser}>
        <Button variant="outline" disabled={busy} onClick={() => void choose()}>
          {t("data.import")}
        </Button>
        {path || file ? (
          <span className={styles.fileName}>{file ? file.name : fileNameOf(path ?? "")}</span>
        ) : null}
        <input
          ref={picker}
          type="file"
          accept=".dovrik"
          hidden
          data-testid="import-file"
          onChange={(event) => {
            const picked = event.target.files?.[0] ?? null;
            // Cleared so that picking the same file again is noticed.
            event.target.value = "";
            if (picked) {
              setFile(picked);
              setPath(null);
            }
          }}
        />
      </div>
      <form className={styles.fields} onSubmit={onSubmit(() => void run(false))}>
        <Field label={t("data.password")} error={error || undefined}>
          {(control) => (
            <TextInput
              {...control}
              type="password"
              autoComplete="current-password"
              value={password}
              onChange={(e) => setPassword(e.currentTarget.value)}
            />
          )}
        </Field>
        <button type="submit" hidden />
      </form>
    </Dialog>
  );
}

type OpenDialog = "encrypted" | "open" | "import" | null;

function DataRow({
  icon,
  label,
  hint,
  disabled,
  onClick,
}: {
  icon: ReactNode;
  label: string;
  hint: string;
  disabled: boolean;
  onClick: () => void;
}) {
  return (
    <div className={styles.row}>
      <Button variant="outline" className={styles.rowButton} disabled={disabled} onClick={onClick}>
        {icon}
        {label}
      </Button>
      <span className={styles.hint}>{hint}</span>
    </div>
  );
}

export function DataCard({ insideHost }: { insideHost: boolean }) {
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const deviceSync = useDeviceSync();
  const close = () => setDialog(null);
  return (
    <SectionCard icon={<FileLock2 />} title={t("data.title")}>
      <p className={styles.text}>{t("data.text")}</p>
      <div className={styles.rows}>
        <DataRow
          icon={<FileLock2 aria-hidden="true" />}
          label={t("data.exportEncrypted")}
          hint={t("data.exportEncryptedHint")}
          disabled={!insideHost}
          onClick={() => setDialog("encrypted")}
        />
        <DataRow
          icon={<FileDown aria-hidden="true" />}
          label={t("data.exportOpen")}
          hint={t("data.exportOpenHint")}
          disabled={!insideHost}
          onClick={() => setDialog("open")}
        />
        <DataRow
          icon={<FileUp aria-hidden="true" />}
          label={t("data.import")}
          hint={t("data.importHint")}
          disabled={!insideHost}
          onClick={() => setDialog("import")}
        />
      </div>
      {insideHost ? null : <p className={styles.hint}>{t("data.browserOnly")}</p>}
      <EncryptedExportDialog open={dialog === "encrypted"} onClose={close} />
      <OpenExportDialog open={dialog === "open"} onClose={close} />
      <ImportDialog
        open={dialog === "import"}
        onClose={close}
        // Every cached view must read the imported data: reload the whole interface, once
        // device sync has recorded the imported rows for sending (its failure is ignored).
        onDone={() => {
          const reseed = deviceSync ? deviceSync.reseedAfterImport() : Promise.resolve();
          void reseed.catch(() => undefined).finally(() => window.location.reload());
        }}
      />
    </SectionCard>
  );
}
