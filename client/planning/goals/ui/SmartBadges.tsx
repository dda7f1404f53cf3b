import { SMART_LETTERS, type SmartReport } from "../smart";
import { smartLetterName, smartStateName } from "./goalLabels";
import styles from "./SmartBadges.module.css";

/** Five small letters, filled for the criteria the goal meets. */
export function SmartBadges({ report }: { report: SmartReport }) {
  return (
    <span className={styles.badges}>
      {SMART_LETTERS.map((letter) => {
        const { state } = report[letter];
        const label = `${smartLetterName(letter)}: ${smartStateName(state)}`;
        return (
          <span
            key={letter}
            className={`${styles.badge} ${styles[state]}`}
            title={label}
            aria-label={label}
          >
            {letter}
          </span>
        );
      })}
    </span>
  );
}
