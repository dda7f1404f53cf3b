import { tDynamic } from "@shell/i18n/translate";
import { mottoKeyOf } from "@shell/navigation/motto";
import type { PageKey } from "@shell/navigation/pageKey";
import styles from "./ShellLayout.module.css";

export function MottoLine({ pageKey }: { pageKey: PageKey }) {
  return (
    <div className={styles.mottoArea}>
      <p className={styles.motto} data-motto>
        {tDynamic(mottoKeyOf(pageKey, new Date()))}
      </p>
    </div>
  );
}
