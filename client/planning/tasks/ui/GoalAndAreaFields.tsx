import type { Goal } from "@planning/goals/model";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import type { TaskArea } from "../model";
import { areaChoices, goalChoices } from "../taskForm";
import { areaLabel } from "./taskLabels";

const NONE = "";

interface GoalFieldProps {
  goals: readonly Goal[];
  value: string | null;
  onChange: (goal: Goal | null) => void;
}

export function GoalField({ goals, value, onChange }: GoalFieldProps) {
  const choices = goalChoices(goals, value);
  const byId = new Map(choices.map((goal) => [goal.id, goal]));
  return (
    <Field label={t("tasks.fields.goal")}>
      {(control) => (
        <OptionSelect<string>
          {...control}
          value={value ?? NONE}
          options={[NONE, ...choices.map((goal) => goal.id)]}
          labelOf={(id) => byId.get(id)?.title ?? t("tasks.noGoal")}
          onChange={(id) => onChange(byId.get(id) ?? null)}
        />
      )}
    </Field>
  );
}

interface AreaFieldProps {
  value: TaskArea | null;
  onChange: (area: TaskArea | null) => void;
}

export function AreaField({ value, onChange }: AreaFieldProps) {
  const choices = areaChoices(value);
  return (
    <Field label={t("tasks.fields.area")}>
      {(control) => (
        <OptionSelect<TaskArea | typeof NONE>
          {...control}
          value={value ?? NONE}
          options={[NONE, ...choices]}
          labelOf={(area) => (area === NONE ? t("tasks.noArea") : areaLabel(area))}
          onChange={(area) => onChange(area === NONE ? null : area)}
        />
      )}
    </Field>
  );
}
