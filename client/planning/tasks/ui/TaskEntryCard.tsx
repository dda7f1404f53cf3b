import { ChevronDown, ChevronUp, Plus } from "lucide-react";
import { useRef, useState } from "react";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import type { Goal } from "@planning/goals/model";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Card } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { DateInput, TextInput } from "@shell/ui/TextInput";
import { TASK_PRIORITIES, type TaskPriority } from "../model";
import {
  EMPTY_ENTRY_FIELDS,
  fieldsAfterEntry,
  quickAddFields,
  type EntryCardFields,
  type PriorityChoice,
} from "../taskForm";
import { quickEntry, useQuickAddTask } from "../useTaskMutations";
import { AreaField, GoalField } from "./GoalAndAreaFields";
import { priorityLabel } from "./taskLabels";
import styles from "./TasksPage.module.css";

const PRIORITY_CHOICES: readonly PriorityChoice[] = [
  "text",
  ...TASK_PRIORITIES.map((p) => `${p}` as const),
];

interface TaskEntryCardProps {
  today: string;
  goals: readonly Goal[];
}

export function TaskEntryCard({ today, goals }: TaskEntryCardProps) {
  const [text, setText] = useState("");
  const [fields, setFields] = useState<EntryCardFields>(EMPTY_ENTRY_FIELDS);
  // Whether the person picked the area themselves; a goal then leaves it alone.
  const [areaChosen, setAreaChosen] = useState(false);
  const [open, setOpen] = useState(true);
  const add = useQuickAddTask();
  const blank = text.trim() === "";
  const input = useRef<HTMLInputElement>(null);
  // Ctrl+N on this page means "type a new task".
  useCreateShortcut(() => input.current?.focus());

  const submit = () => {
    if (blank) return;
    add.mutate(quickEntry(text, today, quickAddFields(fields)));
    setText("");
    setFields(fieldsAfterEntry(fields));
  };
  const change = (patch: Partial<EntryCardFields>) => setFields({ ...fields, ...patch });

  return (
    <Card className={styles.entry}>
      <form
        className={styles.entryLine}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <Field label={t("tasks.new")} className={styles.entryText}>
          {(control) => (
            <TextInput
              {...control}
              ref={input}
              autoFocus
              autoComplete="off"
              placeholder={t("tasks.placeholder")}
              value={text}
              onChange={(event) => setText(event.target.value)}
            />
          )}
        </Field>
        <Button type="submit" disabled={blank}>
          <Plus aria-hidden="true" /> {t("tasks.add")}
        </Button>
      </form>
      <Button variant="ghost" size="small" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? <ChevronUp aria-hidden="true" /> : <ChevronDown aria-hidden="true" />}
        {open ? t("tasks.less") : t("tasks.more")}
      </Button>
      {open ? (
        <div className={styles.entryFields}>
          <Field label={t("tasks.fields.dueDate")}>
            {(control) => (
              <DateInput
                {...control}
                value={fields.dueDate}
                onChange={(event) => change({ dueDate: event.target.value })}
              />
            )}
          </Field>
          <Field label={t("tasks.fields.time")}>
            {(control) => (
              <TextInput
                {...control}
                type="time"
                disabled={fields.dueDate === ""}
                value={fields.dueTime}
                onChange={(event) => change({ dueTime: event.target.value })}
              />
            )}
          </Field>
          <Field label={t("tasks.fields.priority")}>
            {(control) => (
              <OptionSelect<PriorityChoice>
                {...control}
                value={fields.priority}
                options={PRIORITY_CHOICES}
                labelOf={(choice) =>
                  choice === "text"
                    ? t("tasks.fromText")
                    : priorityLabel(Number(choice) as TaskPriority)
                }
                onChange={(priority) => change({ priority })}
              />
            )}
          </Field>
          <GoalField
            goals={goals}
            value={fields.goalId}
            onChange={(goal) =>
              change({
                goalId: goal?.id ?? null,
                area: goal && !areaChosen ? goal.area : fields.area,
              })
            }
          />
          <AreaField
            value={fields.area}
            onChange={(area) => {
              setAreaChosen(true);
              change({ area });
            }}
          />
        </div>
      ) : null}
      <p className={styles.hint}>{t("tasks.hint")}</p>
    </Card>
  );
}
