import { useQuery } from "@tanstack/react-query";
import { Activity } from "lucide-react";
import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { healthKeys } from "../healthKeys";
import { useHealthRepository } from "../useHealthQueries";
import { useToday } from "../useToday";
import styles from "./HealthPage.module.css";

const two = (n: string | undefined) => n ?? "";

/** The card's read: today's workouts and the last weighing (the Today page waits on it too). */
export function useActivityFigures() {
  const repo = useHealthRepository();
  const today = useToday();
  return useQuery({
    queryKey: healthKeys.widget(today),
    queryFn: async () => {
      const [summary, latest] = await Promise.all([repo.daySummary(today), repo.latestWeight()]);
      return { summary, latest };
    },
  });
}

/** The Today page's activity card: today's workouts and the last weighing. */
export function ActivityWidget() {
  const data = useActivityFigures();
  const summary = data.data?.summary;
  const latest = data.data?.latest ?? null;
  return (
    <SectionCard icon={<Activity />} title={t("health.widget.title")}>
      {summary && summary.burned > 0 ? (
        <>
          <p className={styles.note}>
            {t("health.widget.kcal", {
              kcal: formatNumber(summary.burned, { maximumFractionDigits: 0 }),
            })}
          </p>
          <p className={styles.note}>
            {t("health.widget.km", {
              km: formatNumber(summary.distance_m / 1000, { maximumFractionDigits: 2 }),
            })}
          </p>
        </>
      ) : (
        <p className={styles.note}>{t("health.widget.empty")}</p>
      )}
      {latest ? (
        <p className={styles.note}>
          {t("health.lastWeight", {
            kg: formatNumber(latest.kg, { maximumFractionDigits: 1 }),
            date: `${two(latest.date.slice(8, 10))}.${two(latest.date.slice(5, 7))}`,
          })}
        </p>
      ) : null}
    </SectionCard>
  );
}
