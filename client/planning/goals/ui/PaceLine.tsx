import { TrendingDown, TrendingUp } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { paceLine, type Pace } from "../pace";
import styles from "./PaceLine.module.css";

/** The pace verdict; the full form (goal panel) also names the expected share. */
export function PaceLine({ pace, full = false }: { pace: Pace; full?: boolean }) {
  const line = paceLine(pace, full);
  const Icon = line.trend === "down" ? TrendingDown : TrendingUp;
  const suffix = line.expectedSuffix
    ? ` · ${t(line.expectedSuffix.key, line.expectedSuffix.params)}`
    : "";
  return (
    <span
      className={`${styles.pace} ${styles[line.tone]}`}
      title={t(line.hint.key, line.hint.params)}
    >
      <Icon aria-hidden="true" className={styles.icon} />
      {t(line.key, line.params)}
      {suffix}
    </span>
  );
}
