import { useQuery } from "@tanstack/react-query";
import { Activity, CalendarCheck, Flame, NotebookPen, Target, Wallet } from "lucide-react";
import type { ReactNode } from "react";
import { useRepositories } from "@data/repositoryContext";
import { formatMoney } from "@finance/money";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { loadStatistics, type AccountStatistics } from "../statistics";
import {
  activityLabel,
  activityValue,
  directShare,
  durationOfMinutes,
  monthHeading,
  oneDecimalText,
  signedOneDecimal,
} from "../statisticsFormat";
import { statisticsSourcesKey } from "../statisticsRepositories";
import styles from "./StatisticsTab.module.css";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <li className={styles.row}>
      <span>{label}</span>
      <span className={styles.value}>{children}</span>
    </li>
  );
}

function Cards({ stats }: { stats: AccountStatistics }) {
  const { streak, goals, goalTime, finance, diary, weight } = stats;
  const money = (minor: number) => formatMoney(minor, finance.currency);
  return (
    <div className={styles.grid}>
      <SectionCard icon={<Flame />} title={t("stats.streak")}>
        <p className={styles.big} data-stat="streak">
          {streak.current}
        </p>
        <p className={styles.hint}>
          {t("stats.streakHint", { longest: streak.longest, total: streak.total })}
        </p>
      </SectionCard>
      <SectionCard icon={<Target />} title={t("stats.goals")}>
        <ul className={styles.rows}>
          <Row label={t("stats.goalsActive")}>{goals.active}</Row>
          <Row label={t("stats.goalsDoneMonth")}>{goals.doneMonth}</Row>
          <Row label={t("stats.goalsDoneYear")}>{goals.doneYear}</Row>
        </ul>
        <p className={styles.hint}>{t("stats.tasksDone", { n: stats.tasksDone })}</p>
      </SectionCard>
      <SectionCard icon={<CalendarCheck />} title={t("stats.goalTime")}>
        <ul className={styles.rows}>
          {(
            [
              ["stats.week", goalTime.week],
              ["stats.month", goalTime.month],
            ] as const
          ).map(([label, figures]) => (
            <Row key={label} label={t(label)}>
              {durationOfMinutes(figures.goal)} ·{" "}
              {t("stats.direct", { pct: directShare(figures.direct, figures.goal) })}
            </Row>
          ))}
        </ul>
      </SectionCard>
      <SectionCard icon={<Activity />} title={t("stats.activity")}>
        {stats.activity.length === 0 ? (
          <p className={styles.hint}>{t("stats.noActivity")}</p>
        ) : (
          <ul className={styles.rows}>
            {stats.activity.map((group) => (
              <Row key={`${group.type}:${group.customTypeId ?? ""}`} label={activityLabel(group)}>
                {activityValue(group)}
              </Row>
            ))}
          </ul>
        )}
        {weight ? (
          <p className={styles.hint} data-stat="weight">
            {t("stats.weight", {
              last: oneDecimalText(weight.last),
              delta: signedOneDecimal(weight.delta),
            })}
          </p>
        ) : null}
      </SectionCard>
      <SectionCard icon={<Wallet />} title={`${t("stats.finance")} · ${finance.currency}`}>
        <ul className={styles.rows}>
          <Row label={t("stats.income")}>{money(finance.income)}</Row>
          <Row label={t("stats.expense")}>{money(finance.expense)}</Row>
          <Row label={t("stats.balance")}>{money(finance.balance)}</Row>
        </ul>
        {finance.missingFx > 0 ? (
          <p className={styles.hint}>{t("stats.missingFx", { n: finance.missingFx })}</p>
        ) : null}
        {finance.tooLarge > 0 ? (
          <p className={styles.hint}>{t("finance.tooLargeCount", { n: finance.tooLarge })}</p>
        ) : null}
      </SectionCard>
      <SectionCard icon={<NotebookPen />} title={t("stats.diary")}>
        <p>{t("stats.diaryEntries", { n: diary.entries })}</p>
        {diary.mood !== null ? (
          <p className={styles.hint}>{t("stats.mood", { v: oneDecimalText(diary.mood) })}</p>
        ) : null}
      </SectionCard>
    </div>
  );
}

/** The account page's second tab: this month across the application, computed on opening. */
export function StatisticsTab() {
  const sources = useRepositories(statisticsSourcesKey);
  const query = useQuery({
    queryKey: ["account", "statistics"],
    queryFn: () => loadStatistics(sources),
    // Computed afresh each time the tab opens, from every area: nothing is kept in between.
    staleTime: 0,
    gcTime: 0,
  });
  if (query.isError) {
    return (
      <p role="alert" className={styles.hint}>
        {t("stats.loadFailed")}
      </p>
    );
  }
  if (!query.data) {
    return (
      <p className={styles.hint} aria-busy="true">
        {t("stats.loading")}
      </p>
    );
  }
  return (
    <div className={styles.stack} data-statistics>
      <p className={styles.heading}>
        {t("stats.month")}: {monthHeading(query.data.periods.month)}
      </p>
      <Cards stats={query.data} />
    </div>
  );
}
