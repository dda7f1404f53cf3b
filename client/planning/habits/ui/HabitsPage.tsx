import { Plus, Repeat } from "lucide-react";
import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { EmptyState } from "@shell/ui/EmptyState";
import { PageHeader } from "@shell/ui/PageHeader";
import type { Habit } from "../model";
import { useCheckHabit, useUpdateHabit } from "../useHabitMutations";
import { useHabitList } from "../useHabitQueries";
import { HabitCard } from "./HabitCard";
import { HabitDialog } from "./HabitDialog";
import styles from "./HabitsPage.module.css";
import { ReadFailure } from "@shell/ui/ReadFailure";

/** The habit being edited, or "new" for the create dialog. */
type Editing = Habit | "new" | null;

export function HabitsPage() {
  const [showArchived, setShowArchived] = useState(false);
  const [editing, setEditing] = useState<Editing>(null);
  const list = useHabitList(showArchived);
  const check = useCheckHabit();
  const update = useUpdateHabit();
  useCreateShortcut(() => setEditing("new"));

  let body;
  if (list.isPending) {
    body = <p className={styles.status}>{t("common.loading")}</p>;
  } else if (list.isError) {
    body = <ReadFailure error={list.error} onRetry={list.refetch} />;
  } else if (list.data.items.length === 0) {
    body = (
      <EmptyState
        icon={<Repeat />}
        title={t("habits.empty")}
        text={t("habits.emptyText")}
        action={<Button onClick={() => setEditing("new")}>{t("habits.add")}</Button>}
      />
    );
  } else {
    const { today, items } = list.data;
    body = (
      <div className={styles.list}>
        {items.map((item) => (
          <HabitCard
            key={item.habit.id}
            item={item}
            today={today}
            onCheck={(done) => check.mutate({ habitId: item.habit.id, date: today, done })}
            onCheckDay={(date, done) => check.mutate({ habitId: item.habit.id, date, done })}
            onEdit={() => setEditing(item.habit)}
            onToggleArchive={() =>
              update.mutate({ id: item.habit.id, patch: { archived: !item.habit.archived } })
            }
          />
        ))}
      </div>
    );
  }

  return (
    <>
      <PageHeader
        title={t("habits.title")}
        actions={
          <>
            <Checkbox
              label={t("habits.showArchived")}
              checked={showArchived}
              onChange={(event) => setShowArchived(event.target.checked)}
            />
            <Button onClick={() => setEditing("new")}>
              <Plus aria-hidden="true" /> {t("habits.add")}
            </Button>
          </>
        }
      />
      <p className={styles.text}>{t("habits.text")}</p>
      {body}
      {editing ? (
        <HabitDialog habit={editing === "new" ? null : editing} onClose={() => setEditing(null)} />
      ) : null}
    </>
  );
}
