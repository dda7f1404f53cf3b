import { Link } from "@tanstack/react-router";
import { Flag } from "lucide-react";
import { monthOf } from "@data/days";
import { useSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { shownProgress } from "@planning/goals/status";
import { useGoalBoard } from "@planning/goals/useGoalQueries";
import { activeMonthGoals } from "../monthlyReview";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

export function GoalsOfMonthWidget() {
  const board = useGoalBoard();
  const limitSetting = useSetting("goals.today_widget_limit").value;
  const limit = typeof limitSetting === "number" && limitSetting > 0 ? limitSetting : 5;
  const goals = board.data
    ? activeMonthGoals(board.data.goals, monthOf(board.data.today), board.data.timeZone).slice(
        0,
        limit,
      )
    : [];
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
      empty={board.data && goals.length === 0 ? t("goals.todayEmpty") : null}
      loading={!board.data}
      read={board}
    >
      <ul className={styles.list}>
        {goals.map((goal) => {
          const progress = Math.round(shownProgress(goal, board.data?.progress.get(goal.id) ?? 0));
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
