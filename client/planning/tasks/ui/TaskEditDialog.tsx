import { useState } from "react";
import type { Goal } from "@planning/goals/model";
import { t } from "@shell/i18n/translate";
import { useToast } from "@shell/ui/toastContext";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { DateInput, TextArea, TextInput } from "@shell/ui/TextInput";
import { TASK_PRIORITIES, type Task, type TaskPriority } from "../model";
import { editFormOf, editPatch, type EditForm } from "../taskForm";
import { useRemoveTask, useRestoreTask, useUpdateTask } from "../useTaskMutations";
import { AreaField, GoalField } from "./GoalAndAreaFields";
import { priorityLabel } from "./taskLabels";
import styles from "./TasksPage.module.css";

const PRIORITY_VALUES = TASK_PRIORITIES.map((p) => `${p}` as const);

interface TaskEditDialogProps {
  task: Task;
  goals: readonly Goal[];
  onClose: () => void;
}

export function TaskEditDialog({ task, goals, onClose }: TaskEditDialogProps) {
  const [form, setForm] = useState<EditForm>(() => editFormOf(task));
  const update = useUpdateTask();
  const remove = useRemoveTask();
  const restore = useRestoreTask();
  const toast = useToast();
  const patch = editPatch(form);
  const change = (next: Partial<EditForm>) => setForm({ ...form, ...next });
  const formId = `task-edit-${task.id}`;

  const save = () => {
    if (patch === null) return;
    update.mutate({ id: task.id, patch });
    onClose();
  };

  return (
    <Dialog
      open
      onClose={onClose}
      title={t("tasks.edit")}
      footer={
        <>
          <Button
            variant="danger"
            className={styles.deleteButton}
            onClick={() => {
              remove.mutateAsync(task.id).then(
                () =>
                  toast.success(t("tasks.deleted", { title: task.title }), {
                    label: t("common.undo"),
                    onAction: () => restore.mutate(task.id),
                  }),
                // The default error toast has said why.
                () => undefined,
              );
              onClose();
            }}
          >
            {t("common.delete")}
          </Button>
          <Button variant="ghost" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" form={formId} disabled={patch === null}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <form
        id={formId}
        className={styles.editForm}
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <Field label={t("tasks.fields.title")}>
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              value={form.title}
              onChange={(event) => change({ title: event.target.value })}
            />
          )}
        </Field>
        <div className={styles.editRow}>
          <Field label={t("tasks.fields.dueDate")}>
            {(control) => (
              <DateInput
                {...control}
                value={form.dueDate}
                onChange={(event) => change({ dueDate: event.target.value })}
              />
            )}
          </Field>
          <Field label={t("tasks.fields.time")}>
            {(control) => (
              <TextInput
                {...control}
                type="time"
                disabled={form.dueDate === ""}
                value={form.dueTime}
                onChange={(event) => change({ dueTime: event.target.value })}
              />
            )}
          </Field>
          <Field label={t("tasks.fields.priority")}>
            {(control) => (
              <OptionSelect
                {...control}
                value={`${form.priority}`}
                options={PRIORITY_VALUES}
                labelOf={(value) => priorityLabel(Number(value) as TaskPriority)}
                onChange={(value) => change({ priority: Number(value) as TaskPriority })}
              />
            )}
          </Field>
        </div>
        <div className={styles.editRow}>
          <GoalField
            goals={goals}
            value={form.goalId}
            onChange={(goal) =>
              change({ goalId: goal?.id ?? null, area: form.area ?? goal?.area ?? null })
            }
          />
          <AreaField value={form.area} onChange={(area) => change({ area })} />
        </div>
        <Field label={t("tasks.fields.note")}>
          {(control) => (
            <TextArea
              {...control}
              rows={3}
              value={form.note}
              onChange={(event) => change({ note: event.target.value })}
            />
          )}
        </Field>
      </form>
    </Dialog>
  );
}
