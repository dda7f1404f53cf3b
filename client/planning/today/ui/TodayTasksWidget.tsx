import { Link, useNavigate } from "@tanstack/react-router";
import { ListChecks } from "lucide-react";
import { clsx } from "clsx";
import { useMemo } from "react";
import { useDropZone } from "@shell/dnd/useDrag";
import { t } from "@shell/i18n/translate";
import { groupTasks } from "@planning/tasks/grouping";
import { TaskRow } from "@planning/tasks/ui/TaskRow";
import { useTaskCompletion } from "@planning/tasks/useTaskCompletion";
import { useUpdateTask } from "@planning/tasks/useTaskMutations";
import { focusFirst } from "../focus";
import { useFocus } from "../useFocus";
import { FocusStar } from "./FocusStar";
import { useDayTasks } from "../useTodayQueries";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

/** Overdue and today's tasks, the day's focus first, at most eight; a drop zone that dates to today. */
export function TodayTasksWidget() {
  const list = useDayTasks();
  const today = list.data?.today ?? "";
  const focus = useFocus(today);
  const update = useUpdateTask();
  const complete = useTaskCompletion();
  const navigate = useNavigate();
  const zone = useDropZone("today:tasks", ["task"], (item) =>
    update.mutate({ id: item.id, patch: { due_date: today } }),
  );
  const rows = useMemo(() => {
    if (!list.data) return [];
    const groups = groupTasks(list.data.tasks, list.data.today);
    return focusFirst([...groups.overdue, ...groups.today], focus.ids);
  }, [list.data, focus.ids]);
  const link = (
    <Link to="/tasks" className={styles.link}>
      {t("tasks.all")}
    </Link>
  );
  return (
    <div {...zone} className={clsx(styles.dropOver, rows.length === 0 && styles.wide)}>
      <Widget
        icon={<ListChecks />}
        title={t("tasks.todayWidget")}
        link={link}
        empty={list.data && rows.length === 0 ? t("tasks.todayEmpty") : null}
        loading={!list.data}
        read={list}
      >
        <ul className={styles.list} aria-label={t("tasks.todayWidget")}>
          {rows.map((task) => (
            <TaskRow
              key={task.id}
              task={task}
              today={today}
              showArea={false}
              leading={
                <FocusStar
                  title={task.title}
                  on={focus.ids.includes(task.id)}
                  onToggle={() => focus.toggle(task.id)}
                />
              }
              onToggle={complete}
              onOpen={(row) => void navigate({ to: "/tasks", search: { open: row.id } })}
            />
          ))}
        </ul>
      </Widget>
    </div>
  );
}
