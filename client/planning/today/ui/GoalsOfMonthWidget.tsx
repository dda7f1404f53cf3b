import { Link } from "@tanstack/react-router";
import { Flag } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { shownProgress } from "@planning/goals/status";
import { useMonthGoals } from "../useTodayQueries";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

export function GoalsOfMonthWidget() {
  const month = useMonthGoals();
  const goals = month.data?.goals ?? [];
  const link = (
    <Link to="/goals" className={styles.link}>
      {t("today.allGoals")}
    </Link>
  );
  return (
    <Widget
      icon={<Flag />}
      title={t("goals.todayWidget")}
      link={link}
      empty={month.data && goals.length === 0 ? t("goals.todayEmpty") : null}
      loading={!month.data}
      read={month}
    >
      <ul className={styles.list}>
        {goals.map((goal) => {
          const progress = Math.round(shownProgress(goal, month.data?.progress.get(goal.id) ?? 0));
          return (
            <li key={goal.id} className={styles.goalRow}>
              <span className={styles.goalHead}>
                <Link to="/goals" className={styles.rowTitle}>
                  {goal.title}
                </Link>
                <span>{progress}%</span>
              </span>
              <ProgressBar value={progress} label={t("today.progress", { title: goal.title })} />
            </li>
          );
        })}
      </ul>
    </Widget>
  );
}
