import { useQuery } from "@tanstack/react-query";
import { KeyRound, MessageSquareWarning, Trash2, UserRound } from "lucide-react";
import { type ReactNode, useId, useState } from "react";
import { buildConfig } from "@data/buildConfig";
import { useStartOperations, useStartState } from "@shell/session/startContext";
import { t } from "@shell/i18n/translate";
import { ModuleSettingsCards } from "@shell/settings/ModuleSettingsCards";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { PageHeader } from "@shell/ui/PageHeader";
import { Tabs } from "@shell/ui/Tabs";
import { TextArea, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import {
  canSendFeedback,
  deletionConfirmed,
  deletionFailure,
  fetchMe,
  sendFeedback,
} from "../account";
import { useCloud } from "../cloudContext";
import { StatisticsTab } from "../statistics/ui/StatisticsTab";
import { DataCard } from "./DataDialogs";
import styles from "./AccountPage.module.css";

function ProfileCard() {
  const { session } = useStartState();
  const startOperations = useStartOperations();
  return (
    <SectionCard icon={<UserRound />} title={t("account.profile")}>
      <div className={styles.profile}>
        <span className={styles.who}>{session?.email || session?.name || "—"}</span>
        <Button variant="outline" onClick={() => void startOperations.signOut()}>
          {t("auth.signOut")}
        </Button>
      </div>
    </SectionCard>
  );
}

function MethodState({ on }: { on: boolean }) {
  return (
    <span className={on ? styles.on : styles.off}>
      {on ? t("account.login.on") : t("account.login.off")}
    </span>
  );
}

/** Shown only once the server has answered; offline the card is simply absent. */
function LoginMethodsCard() {
  const toast = useToast();
  const { api: apiClient } = useCloud();
  const googleNoteId = useId();
  const me = useQuery({
    queryKey: ["account", "me"],
    queryFn: () => fetchMe(apiClient),
    retry: false,
  });
  if (!me.data) return null;
  const { has_telegram, has_google, email } = me.data;
  return (
    <SectionCard icon={<KeyRound />} title={t("account.login.title")}>
      <ul className={styles.rows}>
        <li className={styles.row}>
          <span>{t("account.login.telegram")}</span>
          <MethodState on={has_telegram} />
        </li>
        <li className={styles.row}>
          <span>
            {t("account.login.google")}
            {email ? ` · ${email}` : ""}
          </span>
          {has_google ? (
            <MethodState on />
          ) : buildConfig.googleClientConfigured ? (
            <Button
              variant="outline"
              size="small"
              // The host's Google flow is not wired to this page yet.
              onClick={() => toast.error(t("auth.googleUnavailable"))}
            >
              {t("account.login.linkGoogle")}
            </Button>
          ) : (
            <Button variant="outline" size="small" disabled aria-describedby={googleNoteId}>
              {t("account.login.linkGoogle")}
            </Button>
          )}
        </li>
      </ul>
      {!has_google && !buildConfig.googleClientConfigured ? (
        <p id={googleNoteId} className={styles.hint}>
          {t("account.login.googleNotConfigured")}
        </p>
      ) : null}
      <p className={styles.hint}>{t("account.login.hint")}</p>
    </SectionCard>
  );
}

function FeedbackCard({ insideHost }: { insideHost: boolean }) {
  const toast = useToast();
  const { api: apiClient } = useCloud();
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const send = async () => {
    setSending(true);
    try {
      await sendFeedback(apiClient, text);
      setText("");
      toast.success(t("account.feedback.sent"));
    } catch {
      toast.error(t("account.telegram.offline"));
    } finally {
      setSending(false);
    }
  };
  return (
    <SectionCard icon={<MessageSquareWarning />} title={t("account.feedback.title")}>
      <p className={styles.text}>{t("account.feedback.text")}</p>
      <Field label={t("account.feedback.label")} hint={t("account.feedback.privacy")}>
        {(control) => (
          <TextArea
            {...control}
            rows={4}
            value={text}
            onChange={(e) => setText(e.currentTarget.value)}
          />
        )}
      </Field>
      <div className={styles.actions}>
        <Button disabled={!canSendFeedback(text, sending, insideHost)} onClick={() => void send()}>
          {t("account.feedback.send")}
        </Button>
      </div>
    </SectionCard>
  );
}

function DeleteAccountCard({ insideHost }: { insideHost: boolean }) {
  const toast = useToast();
  const { signIn: signInOperations } = useCloud();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [running, setRunning] = useState(false);
  const word = t("data.deleteWord");
  const run = async () => {
    setRunning(true);
    try {
      await signInOperations.deleteAccount();
      toast.success(t("data.deleted"));
    } catch (failure) {
      const outcome = deletionFailure(failure);
      toast.error("offline" in outcome ? t("data.deleteOffline") : outcome.text);
      setRunning(false);
    }
  };
  return (
    <SectionCard icon={<Trash2 />} title={t("data.deleteTitle")} className={styles.danger}>
      <p className={styles.text}>{t("data.deleteText")}</p>
      <div className={styles.actions}>
        <Button
          variant="danger"
          disabled={!insideHost}
          onClick={() => {
            setTyped("");
            setOpen(true);
          }}
        >
          {t("data.deleteButton")}
        </Button>
      </div>
      <Dialog
        open={open}
        onClose={() => {
          if (!running) setOpen(false);
        }}
        title={t("data.deleteTitle")}
        footer={
          <>
            <Button variant="ghost" disabled={running} onClick={() => setOpen(false)}>
              {t("common.cancel")}
            </Button>
            <Button
              variant="danger"
              disabled={running || !deletionConfirmed(typed, word)}
              onClick={() => void run()}
            >
              {running ? t("data.deleting") : t("data.deleteRun")}
            </Button>
          </>
        }
      >
        <div className={styles.dialogText}>
          <p>{t("data.deleteDetails")}</p>
          <p>{t("data.deleteExportFirst")}</p>
          <p>{t("data.otherComputers")}</p>
        </div>
        <Field label={t("data.deleteConfirmLabel", { word })}>
          {(control) => (
            <TextInput
              {...control}
              autoComplete="off"
              value={typed}
              disabled={running}
              onChange={(e) => setTyped(e.currentTarget.value)}
            />
          )}
        </Field>
      </Dialog>
    </SectionCard>
  );
}

function SettingsTab({ insideHost }: { insideHost: boolean }): ReactNode {
  return (
    <div className={styles.stack}>
      {insideHost ? <LoginMethodsCard /> : null}
      <ModuleSettingsCards />
      <DataCard insideHost={insideHost} />
      <FeedbackCard insideHost={insideHost} />
      <DeleteAccountCard insideHost={insideHost} />
    </div>
  );
}

export function AccountPage() {
  const { status } = useStartState();
  const insideHost = status !== "preview";
  return (
    <>
      <PageHeader title={t("account.title")} />
      <div className={styles.stack}>
        <ProfileCard />
        <Tabs
          label={t("account.title")}
          tabs={[
            {
              value: "settings",
              label: t("stats.settingsTab"),
              content: <SettingsTab insideHost={insideHost} />,
            },
            { value: "stats", label: t("stats.tab"), content: <StatisticsTab /> },
          ]}
        />
      </div>
    </>
  );
}
