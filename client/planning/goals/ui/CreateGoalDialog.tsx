import { useState, type FormEvent } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { useToast } from "@shell/ui/toastContext";
import { DateInput, Select, TextInput } from "@shell/ui/TextInput";
import { errorText } from "@data/bridge/errorText";
import { createDialogDefaults, validateNewGoal, type CreateRequest } from "../createGoal";
import type { GoalFormErrors } from "../goalForm";
import { selectableAreas, type Goal, type GoalArea, type GoalLevel } from "../model";
import { useCreateGoal } from "../useGoalMutations";
import { areaLabel, levelLabel } from "./goalLabels";
import styles from "./GoalForms.module.css";

interface CreateGoalDialogProps {
  request: CreateRequest;
  onClose: () => void;
  onCreated: (goal: Goal) => void;
}

export function CreateGoalDialog({ request, onClose, onCreated }: CreateGoalDialogProps) {
  const defaults = createDialogDefaults(request);
  const [title, setTitle] = useState("");
  const [level, setLevel] = useState<GoalLevel>(defaults.level);
  const [area, setArea] = useState<GoalArea>(defaults.area);
  const [dueDate, setDueDate] = useState("");
  const [errors, setErrors] = useState<GoalFormErrors>({});
  const create = useCreateGoal();
  const toast = useToast();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const result = validateNewGoal({
      title,
      level,
      area,
      due_date: dueDate,
      parent: request.parent,
    });
    if (!result.ok) {
      setErrors(result.errors);
      return;
    }
    create.mutate(result.values, {
      onSuccess: (goal) => {
        toast.success(t("goals.created"));
        onCreated(goal);
      },
      onError: (failure) => toast.error(errorText(failure)),
    });
  };

  return (
    <Dialog
      open
      onClose={() => (create.isPending ? undefined : onClose())}
      title={request.parent ? t("goals.addChild") : t("goals.create")}
      description={request.parent?.title}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={create.isPending}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" form="goal-create-form" disabled={create.isPending}>
            {t("common.create")}
          </Button>
        </>
      }
    >
      <form id="goal-create-form" className={styles.form} onSubmit={submit} noValidate>
        <Field
          label={t("goals.fields.title")}
          error={errors.title ? t(`goals.errors.${errors.title}`) : undefined}
        >
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          )}
        </Field>
        <div className={styles.row}>
          <Field label={t("goals.fields.level")}>
            {(control) => (
              <Select
                {...control}
                value={level}
                onChange={(e) => setLevel(e.target.value as GoalLevel)}
              >
                {defaults.levels.map((option) => (
                  <option key={option} value={option}>
                    {levelLabel(option)}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <Field label={t("goals.fields.area")}>
            {(control) => (
              <Select
                {...control}
                value={area}
                onChange={(e) => setArea(e.target.value as GoalArea)}
              >
                {selectableAreas().map((option) => (
                  <option key={option} value={option}>
                    {areaLabel(option)}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        </div>
        <Field
          label={t("goals.fields.dueDate")}
          error={errors.due_date ? t(`goals.errors.${errors.due_date}`) : undefined}
        >
          {(control) => (
            <DateInput {...control} value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
          )}
        </Field>
      </form>
    </Dialog>
  );
}
