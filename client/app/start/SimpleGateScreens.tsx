import { t } from "@shell/i18n/translate";
import styles from "./SimpleGateScreens.module.css";

export function LoadingScreen() {
  return (
    <p className={styles.loading} role="status">
      {t("common.loading")}
    </p>
  );
}
