import { clsx } from "clsx";
import { Flame, Snowflake } from "lucide-react";
import { useState } from "react";
import { t } from "@shell/i18n/translate";
import type { HabitItem } from "../habitList";
import styles from "./HabitRow.module.css";

interface HabitRowProps {
  item: HabitItem;
  /** Whether today is ticked is the checkbox's state; ticking goes through `onCheck`. */
  onCheck: (done: boolean) => void;
  /** The Today widget's compact rows leave the minimum version out. */
  showMinimum?: boolean;
}

/** Today's checkbox, the title and its notes, and the streak at the end. */
export function HabitRow({ item, onCheck, showMinimum = true }: HabitRowProps) {
  const { habit, stats } = item;
  // The box follows the click at once; the list (with the streak the tick makes) catches up a
  // moment later as a new item, and from then on the list's state shows again.
  const [clicked, setClicked] = useState<{ done: boolean; item: HabitItem } | null>(null);
  const checked = clicked !== null && clicked.item === item ? clicked.done : stats.doneToday;
  const streakText =
    stats.streakUnit === "weeks"
      ? t("habits.streakWeeks", { n: stats.streak })
      : t("habits.streakDays", { n: stats.streak });
  return (
    <div className={styles.row}>
      <input
        type="checkbox"
        className={styles.box}
        checked={checked}
        aria-label={`${t("habits.check")}: ${habit.title}`}
        onChange={(event) => {
          setClicked({ done: event.target.checked, item });
          onCheck(event.target.checked);
        }}
      />
      <div className={styles.text}>
        <p className={clsx(styles.title, checked && styles.done)}>{habit.title}</p>
        {showMinimum && habit.min_version ? (
          <p className={styles.note}>
            {t("habits.minPrefix")}: {habit.min_version}
          </p>
        ) : null}
        {stats.comeBack ? <p className={styles.comeBack}>{t("habits.comeBack")}</p> : null}
      </div>
      {habit.streaks_enabled ? (
        <span className={styles.streak} title={t("habits.streakHint")} data-streak={stats.streak}>
          <Flame
            aria-hidden="true"
            className={clsx(styles.flame, stats.streak > 0 && styles.burning)}
          />
          {streakText}
          {stats.insuranceUsed ? (
            <span role="img" aria-label={t("habits.frozen")} title={t("habits.frozen")}>
              <Snowflake aria-hidden="true" className={styles.frozen} />
            </span>
          ) : null}
        </span>
      ) : null}
    </div>
  );
}
