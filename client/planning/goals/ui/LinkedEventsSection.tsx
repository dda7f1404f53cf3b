import { durationText } from "@planning/calendar/calendarReads";
import { t } from "@shell/i18n/translate";
import { useGoalEventMinutes } from "../useGoalQueries";
import styles from "./GoalPanel.module.css";

/** Time planned in the calendar for the goal (and its sub-goals) this week and this month. */
export function LinkedEventsSection({ goalId }: { goalId: string }) {
  const minutes = useGoalEventMinutes(goalId);
  const figures = minutes.data;
  return (
    <section className={styles.block} aria-label={t("goals.events")}>
      <h3 className={styles.heading}>{t("goals.events")}</h3>
      {figures && (figures.week > 0 || figures.month > 0) ? (
        <p>
          {t("calendar.goalMinutes", {
            week: durationText(figures.week),
            month: durationText(figures.month),
          })}
        </p>
      ) : (
        <p className={styles.muted}>{figures ? t("goals.eventsSoon") : t("common.loading")}</p>
      )}
    </section>
  );
}
