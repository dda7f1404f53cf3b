import { useStartState } from "@shell/session/startContext";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { useCloud } from "../cloudContext";
import styles from "./SignIn.module.css";

/** Shown once inside the layout after a Telegram sign-in created the account. */
export function BotWelcomeDialog() {
  const { botWelcome } = useStartState();
  const { signIn } = useCloud();
  const close = () => signIn.dismissBotWelcome();
  return (
    <Dialog
      open={botWelcome}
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
