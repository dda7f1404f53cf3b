import { useStartState } from "@shell/session/startContext";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { isLocalServer } from "../apiBase";
import { useCloud } from "../cloudContext";
import styles from "./SignIn.module.css";

/** Shown once inside the layout after a Telegram sign-in created the account. */
export function BotWelcomeDialog() {
  const { botWelcome } = useStartState();
  const { signIn, api } = useCloud();
  const close = () => signIn.dismissBotWelcome();
  // A local server has no bot: nothing to welcome to, and nothing is promised.
  const hasBot = !isLocalServer(api.baseUrl);
  return (
    <Dialog
      open={botWelcome && hasBot}
      onClose={close}
      title={t("auth.welcome.title")}
      description={t("auth.welcome.text")}
      footer={<Button onClick={close}>{t("auth.welcome.ok")}</Button>}
    >
      <ul className={styles.list}>
        <li>{t("auth.welcome.reminders")}</li>
        <li>{t("auth.welcome.plan")}</li>
        <li>{t("auth.welcome.summary")}</li>
        <li>{t("auth.welcome.settings")}</li>
        <li>{t("auth.welcome.google")}</li>
      </ul>
    </Dialog>
  );
}
