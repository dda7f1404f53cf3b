import { invoke } from "@data/bridge/invoke";
import type { TelegramLogin } from "@data/start/startStore";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import gateCard from "@shell/ui/GateCard.module.css";
import { useCloud } from "../cloudContext";
import { isLocalServer } from "../apiBase";
import styles from "./SignIn.module.css";

async function openAgain(url: string): Promise<void> {
  const answer = await invoke<{ opened?: unknown }>("open_url", { url }).catch(() => null);
  // Browser mode has no system opener; a click is a user gesture, so the tab is not blocked.
  if (answer?.opened !== true) window.open(url, "_blank", "noopener,noreferrer");
}

export function TelegramWaitingScreen({ login }: { login: TelegramLogin }) {
  const { api: apiClient, signIn: signInOperations } = useCloud();
  // A local server has no Telegram bot: it confirms on a page of its own.
  const local = isLocalServer(apiClient.baseUrl);
  return (
    <section className={gateCard.card} role="status" aria-labelledby="tg-wait-title">
      <h1 id="tg-wait-title" className={styles.title}>
        {t(local ? "auth.tg.waitTitleLocal" : "auth.tg.waitTitle")}
      </h1>
      <ol className={styles.steps}>
        <li>{t(local ? "auth.tg.step1Local" : "auth.tg.step1")}</li>
        <li>{t(local ? "auth.tg.step2Local" : "auth.tg.step2")}</li>
        <li>{t("auth.tg.step3")}</li>
      </ol>
      <div className={styles.codeBox}>
        <span className={styles.muted}>{t("auth.tg.codeLabel")}</span>
        <code className={styles.code} data-confirm-code>
          {login.confirmCode}
        </code>
      </div>
      <p className={styles.hint}>{t(local ? "auth.tg.codeHintLocal" : "auth.tg.codeHint")}</p>
      <div className={styles.actions}>
        <Button onClick={() => void openAgain(login.startUrl)}>
          {t(local ? "auth.tg.openAgainLocal" : "auth.tg.openAgain")}
        </Button>
        <Button variant="ghost" onClick={() => signInOperations.cancelTelegram()}>
          {t("common.cancel")}
        </Button>
      </div>
    </section>
  );
}
