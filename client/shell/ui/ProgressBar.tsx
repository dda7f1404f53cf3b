import { clsx } from "clsx";
import { clampProgress } from "./progress";
import styles from "./ProgressBar.module.css";

export interface ProgressBarProps {
  value: number;
  /** Names the bar for assistive technology. */
  label?: string;
  className?: string;
}

export function ProgressBar({ value, label, className }: ProgressBarProps) {
  const percent = clampProgress(value);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
      className={clsx(styles.track, className)}
    >
      <div className={styles.fill} style={{ width: `${percent}%` }} />
    </div>
  );
}
