import { Link } from "@tanstack/react-router";
import { Repeat } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { CompactSectionCard, SectionCard } from "@shell/ui/Card";
import { dueToday, type HabitList } from "../habitList";
import { useCheckHabit } from "../useHabitMutations";
import { HabitRow } from "./HabitRow";
import styles from "./TodayHabitsWidget.module.css";

/**
 * Today's habits for the Today page: the habits due today as compact rows, ticked in one click.
 * Renders nothing while the habits load or when there are none (archived ones aside). The page
 * reads `list` its own way (the habits not archived, their last year of ticks).
 */
export function TodayHabitsWidget({ list }: { list: HabitList | undefined }) {
  const check = useCheckHabit();
  if (!list || list.items.length === 0) return null;
  const { today } = list;
  const due = dueToday(list);
  const link = (
    <Link to="/habits" className={styles.link}>
      {t("habits.all")}
    </Link>
  );
  if (due.length === 0) {
    return (
      <CompactSectionCard icon={<Repeat />} title={t("habits.today")} action={link}>
        <span className={styles.empty}>{t("habits.noneToday")}</span>
      </CompactSectionCard>
    );
  }
  return (
    <SectionCard icon={<Repeat />} title={t("habits.today")} action={link}>
      <ul className={styles.list}>
        {due.map((item) => (
          <li key={item.habit.id}>
            <HabitRow
              item={item}
              showMinimum={false}
              onCheck={(done) => check.mutate({ habitId: item.habit.id, date: today, done })}
            />
          </li>
        ))}
      </ul>
    </SectionCard>
  );
}
