import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { useToast } from "@shell/ui/toastContext";
import { DateInput, TextInput } from "@shell/ui/TextInput";
import { createDialogDefaults, validateNewGoal, type CreateRequest } from "../createGoal";
import type { GoalFormErrors } from "../goalForm";
import { selectableAreas, type GoalArea, type GoalLevel } from "../model";
import { useCreateGoal, goalCreation } from "../useGoalMutations";
import { areaLabel, formErrorText, levelLabel } from "./goalLabels";
import styles from "./GoalForms.module.css";

interface CreateGoalDialogProps {
  request: CreateRequest;
  onClose: () => void;
  /** Called at once with the id the new goal will have. */
  onCreated: (goalId: string) => void;
}

export function CreateGoalDialog({ request, onClose, onCreated }: CreateGoalDialogProps) {
  const defaults = createDialogDefaults(request);
  const [title, setTitle] = useState("");
  const [level, setLevel] = useState<GoalLevel>(defaults.level);
  const [area, setArea] = useState<GoalArea>(defaults.area);
  const [dueDate, setDueDate] = useState("");
  const [errors, setErrors] = useState<GoalFormErrors>({});
  const toast = useToast();
  const create = useCreateGoal(() => toast.success(t("goals.created")));

  const submit = () => {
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
    // The card and its panel show at once; a failed write takes them back with the error toast.
    const creation = goalCreation(result.values);
    create.mutate(creation);
    onCreated(creation.id);
  };

  return (
    <FormDialog
      title={request.parent ? t("goals.addChild") : t("goals.create")}
      description={request.parent?.title}
      submitLabel={t("common.create")}
      busy={create.isPending}
      onSubmit={submit}
      onClose={onClose}
    >
      <div className={styles.form}>
        <Field
          label={t("goals.fields.title")}
          error={errors.title ? formErrorText(errors.title, title) : undefined}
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
              <OptionSelect
                {...control}
                value={level}
                options={defaults.levels}
                labelOf={levelLabel}
                onChange={setLevel}
              />
            )}
          </Field>
          <Field label={t("goals.fields.area")}>
            {(control) => (
              <OptionSelect
                {...control}
                value={area}
                options={selectableAreas()}
                labelOf={areaLabel}
                onChange={setArea}
              />
            )}
          </Field>
        </div>
        <Field
          label={t("goals.fields.dueDate")}
          error={errors.due_date ? formErrorText(errors.due_date, dueDate) : undefined}
        >
          {(control) => (
            <DateInput {...control} value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
          )}
        </Field>
      </div>
    </FormDialog>
  );
}
