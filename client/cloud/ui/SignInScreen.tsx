import { useState } from "react";
import type { StartState } from "@data/start/startStore";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import gateCard from "@shell/ui/GateCard.module.css";
import { Checkbox } from "@shell/ui/Checkbox";
import { useCloud } from "../cloudContext";
import { isLocalServer } from "../apiBase";
import { signInErrorText } from "../signInMessages";
import styles from "./SignIn.module.css";
import { TelegramWaitingScreen } from "./TelegramWaitingScreen";

function ErrorLine({ error }: { error: string }) {
  const text = signInErrorText(error);
  return (
    <p className={styles.error} role="alert">
      {"detail" in text ? `${t(text.key)} (${text.detail})` : t(text.key)}
    </p>
  );
}

/** The start gate's screen without a session: consent, then Telegram or Google. */
export function SignInScreen({ state }: { state: StartState }) {
  const { api: apiClient, signIn: signInOperations } = useCloud();
  const [age18, setAge18] = useState(false);
  const [terms, setTerms] = useState(false);
  if (state.status === "tg_waiting" && state.tgLogin) {
    return <TelegramWaitingScreen login={state.tgLogin} />;
  }
  const signingIn = state.status === "signing_in";
  const disabled = !age18 || !terms || signingIn;
  const consent = { age18: true, terms: true } as const;
  return (
    <section className={gateCard.card} aria-labelledby="sign-in-title">
      <p className={styles.appName}>{t("app.name")}</p>
      <h1 id="sign-in-title" className={styles.title}>
        {t("auth.title")}
      </h1>
      <p className={styles.muted}>{t("auth.subtitle")}</p>
      <div className={styles.consent}>
        <Checkbox
          label={t("auth.age18")}
          checked={age18}
          onChange={(e) => setAge18(e.currentTarget.checked)}
        />
        <Checkbox
          label={t("auth.acceptTerms")}
          checked={terms}
          onChange={(e) => setTerms(e.currentTarget.checked)}
        />
      </div>
      <Button
        size="large"
        disabled={disabled}
        onClick={() => void signInOperations.signInTelegram(consent)}
      >
        {t("auth.tg.signIn")}
      </Button>
      <p className={styles.hint}>
        {t(isLocalServer(apiClient.baseUrl) ? "auth.tg.hintLocal" : "auth.tg.hint")}
      </p>
      <p className={styles.divider}>{t("auth.or")}</p>
      <Button
        variant="outline"
        disabled={disabled}
        onClick={() => void signInOperations.signIn(consent)}
      >
        {signingIn ? t("auth.waitingBrowser") : t("auth.signInGoogle")}
      </Button>
      {state.error ? <ErrorLine error={state.error} /> : null}
    </section>
  );
}
