import { t } from "@shell/i18n/translate";
import styles from "./SimpleGateScreens.module.css";

export function LoadingScreen() {
  return (
    <p className={styles.loading} role="status">
      {t("common.loading")}
    </p>
  );
}

/** Shown without a session until the sign-in screen exists. */
export function SignedOutScreen() {
  return (
    <section className={styles.signedOut} aria-labelledby="signed-out-title">
      <p className={styles.appName}>{t("app.name")}</p>
      <h1 id="signed-out-title">{t("auth.title")}</h1>
      <p className={styles.text}>{t("auth.subtitle")}</p>
      <p className={styles.note}>{t("common.noSession")}</p>
    </section>
  );
}
