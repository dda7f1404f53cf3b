import { Inbox } from "lucide-react";
import { type FormEvent, useState } from "react";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { TextInput } from "@shell/ui/TextInput";
import { groupTasks } from "@planning/tasks/grouping";
import { quickEntry, useQuickAddTask, useUpdateTask } from "@planning/tasks/useTaskMutations";
import { useDayTasks } from "../useTodayQueries";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

const INBOX_ROWS = 8;

/** Open tasks without a due date, and a one-line entry through the quick-entry parser. */
export function InboxWidget() {
  const list = useDayTasks();
  const add = useQuickAddTask();
  const update = useUpdateTask();
  const [text, setText] = useState("");
  const today = list.data?.today ?? "";
  const rows = list.data ? groupTasks(list.data.tasks, today).someday.slice(0, INBOX_ROWS) : [];

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!list.data || text.trim() === "") return;
    add.mutate(quickEntry(text, today, {}));
    setText("");
  }

  // The entry keeps the card open even with nothing in it.
  return (
    <Widget icon={<Inbox />} title={t("inbox.title")} loading={!list.data} read={list}>
      <form className={styles.entry} onSubmit={submit}>
        <TextInput
          value={text}
          placeholder={t("inbox.add")}
          aria-label={t("inbox.add")}
          onChange={(event) => setText(event.target.value)}
        />
      </form>
      {rows.length === 0 ? (
        <p className={styles.muted}>{t("inbox.empty")}</p>
      ) : (
        <ul className={styles.list} aria-label={t("inbox.title")}>
          {rows.map((task) => (
            <DraggableListItem
              key={task.id}
              kind="task"
              itemId={task.id}
              className={styles.row}
              data-task-id={task.id}
            >
              <span className={styles.rowTitle}>{task.title}</span>
              <Button
                size="small"
                variant="outline"
                aria-label={`${t("inbox.toToday")}: ${task.title}`}
                onClick={() => update.mutate({ id: task.id, patch: { due_date: today } })}
              >
                {t("inbox.toToday")}
              </Button>
            </DraggableListItem>
          ))}
        </ul>
      )}
    </Widget>
  );
}
