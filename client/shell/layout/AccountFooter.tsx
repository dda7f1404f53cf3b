import { LogOut, WifiOff } from "lucide-react";
import { t } from "@shell/i18n/translate";
import styles from "./Sidebar.module.css";

export interface AccountFooterProps {
  /** The start found the server unreachable. */
  offline: boolean;
  email: string | null;
  name: string | null;
  onSignOut: () => void;
}

/** Accounts from the chat-bot sign-in may have neither e-mail nor name. */
export function accountDisplayName(email: string | null, name: string | null): string {
  return email || name || "Telegram";
}

export function AccountFooter({ offline, email, name, onSignOut }: AccountFooterProps) {
  return (
    <div className={styles.account}>
      {offline ? (
        <p className={styles.offline}>
          <WifiOff aria-hidden="true" />
          <span>{t("auth.offline")}</span>
        </p>
      ) : null}
      <div className={styles.accountRow}>
        <span className={styles.accountName} title={accountDisplayName(email, name)}>
          {accountDisplayName(email, name)}
        </span>
        <button
          type="button"
          className={styles.iconButton}
          aria-label={t("auth.signOut")}
          title={t("auth.signOut")}
          onClick={onSignOut}
        >
          <LogOut aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
