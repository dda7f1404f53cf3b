import { clsx } from "clsx";
import { Archive, ArchiveRestore, Pencil } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import type { HabitItem } from "../habitList";
import { infoLine } from "./habitLabels";
import { HabitRow } from "./HabitRow";
import { RecentDays } from "./RecentDays";
import { YearGrid } from "./YearGrid";
import styles from "./HabitsPage.module.css";

interface HabitCardProps {
  item: HabitItem;
  today: string;
  onCheck: (done: boolean) => void;
  /** Ticks a past day, or takes its tick back. */
  onCheckDay: (date: string, done: boolean) => void;
  onEdit: () => void;
  onToggleArchive: () => void;
}

export function HabitCard({
  item,
  today,
  onCheck,
  onCheckDay,
  onEdit,
  onToggleArchive,
}: HabitCardProps) {
  const { habit } = item;
  const archiveLabel = habit.archived ? t("habits.unarchive") : t("habits.archive");
  return (
    <article
      className={clsx(styles.card, habit.archived && styles.dimmed)}
      data-habit-id={habit.id}
      aria-label={habit.title}
    >
      <div className={styles.head}>
        <div className={styles.rowSlot}>
          <HabitRow item={item} onCheck={onCheck} />
        </div>
        <div className={styles.actions}>
          <Button
            variant="ghost"
            size="icon"
            aria-label={t("common.edit")}
            title={t("common.edit")}
            onClick={onEdit}
          >
            <Pencil aria-hidden="true" />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label={archiveLabel}
            title={archiveLabel}
            onClick={onToggleArchive}
          >
            {habit.archived ? (
              <ArchiveRestore aria-hidden="true" />
            ) : (
              <Archive aria-hidden="true" />
            )}
          </Button>
        </div>
      </div>
      <p className={styles.info}>{infoLine(item)}</p>
      <RecentDays ticked={item.ticked} today={today} title={habit.title} onCheckDay={onCheckDay} />
      <YearGrid
        schedule={item.schedule}
        ticked={item.ticked}
        today={today}
        onToggleDay={onCheckDay}
      />
    </article>
  );
}
