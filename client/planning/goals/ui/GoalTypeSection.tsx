import { Check, Plus, Trash2 } from "lucide-react";
import { clsx } from "clsx";
import { useId, useState, type FormEvent } from "react";
import { numberFieldMessage } from "@shell/format/numberField";
import { currentLocale, t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { DateInput, TextInput } from "@shell/ui/TextInput";
import { formatDate, formatNumber } from "@shell/format/format";
import type { Goal, Milestone } from "../model";
import {
  useAddGoalValue,
  useAddMilestone,
  useRemoveGoalValue,
  useRemoveMilestone,
  useSetGoalStatus,
  useSetMilestone,
} from "../useGoalMutations";
import { useGoalValues, useLinkedHabitTitles, useMilestones } from "../useGoalQueries";
import { readValueEntry, valueSummary } from "../valueLog";
import { typeLabel } from "./goalLabels";
import { acceptsValues } from "../status";
import styles from "./GoalTypeSection.module.css";

/** How the goal's own type measures it: checklist, logged values, habits or a done mark. */
export function GoalTypeSection({ goal, today }: { goal: Goal; today: string }) {
  if (goal.goal_type === "classic") return null;
  return (
    <section className={styles.section} aria-label={typeLabel(goal.goal_type)}>
      <h3 className={styles.heading}>{typeLabel(goal.goal_type)}</h3>
      {goal.goal_type === "milestones" ? <MilestoneChecklist goalId={goal.id} /> : null}
      {goal.goal_type === "target" || goal.goal_type === "average" ? (
        <ValueLog goal={goal} today={today} />
      ) : null}
      {goal.goal_type === "habit" ? <HabitLinkSummary goalId={goal.id} /> : null}
      {goal.goal_type === "boolean" ? <BooleanMark goal={goal} /> : null}
    </section>
  );
}

function MilestoneChecklist({ goalId }: { goalId: string }) {
  const milestones = useMilestones(goalId);
  const add = useAddMilestone();
  const [title, setTitle] = useState("");

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (title.trim() === "") return;
    // Cleared at once so the next step can be typed (and submitted with Enter, which a disabled
    // button would block) while this one is saved.
    const typed = title;
    setTitle("");
    add.mutate(
      { goalId, title: typed },
      {
        // The failure itself is shown by the default error toast.
        onError: () => setTitle((current) => (current === "" ? typed : current)),
      },
    );
  };

  return (
    <>
      <ul className={styles.list}>
        {(milestones.data ?? []).map((milestone) => (
          <MilestoneRow key={milestone.id} milestone={milestone} />
        ))}
      </ul>
      <form className={styles.addRow} onSubmit={submit}>
        <TextInput
          value={title}
          placeholder={t("goals.milestones.add")}
          aria-label={t("goals.milestones.add")}
          onChange={(e) => setTitle(e.target.value)}
        />
        <Button type="submit" size="icon" aria-label={t("goals.milestones.add")}>
          <Plus aria-hidden="true" />
        </Button>
      </form>
    </>
  );
}

function MilestoneRow({ milestone }: { milestone: Milestone }) {
  const setDone = useSetMilestone();
  const remove = useRemoveMilestone();
  // The tick shows at once; the stored state takes over once the save and the re-read are done.
  const [pendingDone, setPendingDone] = useState<boolean | null>(null);
  const done = pendingDone ?? milestone.done;
  const toggle = (next: boolean) => {
    setPendingDone(next);
    setDone.mutate({ id: milestone.id, done: next }, { onSettled: () => setPendingDone(null) });
  };
  return (
    <li className={styles.item}>
      <Checkbox
        label={<span className={done ? styles.done : undefined}>{milestone.title}</span>}
        checked={done}
        onChange={(e) => toggle(e.target.checked)}
      />
      <Button
        variant="ghost"
        size="icon"
        className={styles.remove}
        aria-label={`${t("common.delete")}: ${milestone.title}`}
        disabled={remove.isPending}
        onClick={() => remove.mutate(milestone.id)}
      >
        <Trash2 aria-hidden="true" />
      </Button>
    </li>
  );
}

function ValueLog({ goal, today }: { goal: Goal; today: string }) {
  const values = useGoalValues(goal.id);
  const add = useAddGoalValue();
  const remove = useRemoveGoalValue();
  const [date, setDate] = useState(today);
  const [value, setValue] = useState("");
  const [note, setNote] = useState("");
  // Shown after a refused submit until the text changes; a half-typed "1," is no mistake yet.
  const [problem, setProblem] = useState<string | null>(null);
  const problemId = useId();
  const rows = values.data ?? [];
  const summary = valueSummary(goal, rows);
  const unit = goal.metric_unit ?? "";
  const dash = "—";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const read = readValueEntry(date, value, note, currentLocale());
    if (!read.ok) {
      setProblem(
        read.problem === "value" ? numberFieldMessage(read.failure) : t("goals.errors.bad_date"),
      );
      return;
    }
    const typed = { value, note };
    setValue("");
    setNote("");
    add.mutate(
      { goalId: goal.id, ...read.entry },
      {
        onError: () => {
          setValue((current) => (current === "" ? typed.value : current));
          setNote((current) => (current === "" ? typed.note : current));
        },
      },
    );
  };

  return (
    <>
      {summary ? (
        <p className={styles.summary}>
          {summary.key === "goals.values.sum"
            ? t(summary.key, {
                sum: formatNumber(summary.amount ?? 0),
                target: summary.target === null ? dash : formatNumber(summary.target),
                unit: summary.unit,
              })
            : t(summary.key, {
                avg: summary.amount === null ? dash : formatNumber(summary.amount),
                target: summary.target === null ? dash : formatNumber(summary.target),
                unit: summary.unit,
              })}
        </p>
      ) : null}
      {acceptsValues(goal) ? (
        <form className={styles.valueRow} onSubmit={submit}>
          <DateInput
            aria-label={t("goals.values.date")}
            value={date}
            onChange={(e) => {
              setDate(e.target.value);
              setProblem(null);
            }}
          />
          <TextInput
            inputMode="decimal"
            aria-label={t("goals.values.value")}
            aria-invalid={problem !== null ? true : undefined}
            aria-describedby={problem !== null ? problemId : undefined}
            placeholder={unit ? `${t("goals.values.value")}, ${unit}` : t("goals.values.value")}
            value={value}
            onChange={(e) => {
              setValue(e.target.value);
              setProblem(null);
            }}
          />
          <TextInput
            aria-label={t("goals.values.note")}
            placeholder={t("goals.values.note")}
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
          <Button type="submit" disabled={value.trim() === ""}>
            {t("goals.values.add")}
          </Button>
        </form>
      ) : null}
      {problem !== null ? (
        <p id={problemId} className={styles.problem} role="alert">
          {problem}
        </p>
      ) : null}
      <ul className={clsx(styles.list, styles.scroll)}>
        {rows.map((row) => (
          <li key={row.id} className={styles.item}>
            <span>
              {formatDate(row.date)} — {formatNumber(row.value)}
              {unit ? ` ${unit}` : ""}
              {row.note ? ` · ${row.note}` : ""}
            </span>
            <Button
              variant="ghost"
              size="icon"
              className={styles.remove}
              aria-label={t("common.delete")}
              onClick={() => remove.mutate(row.id)}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          </li>
        ))}
      </ul>
    </>
  );
}

function HabitLinkSummary({ goalId }: { goalId: string }) {
  const titles = useLinkedHabitTitles(goalId);
  if (!titles.data) return null;
  return (
    <p className={styles.summary}>
      {titles.data.length > 0
        ? t("goals.habit.linked", { names: titles.data.join(", ") })
        : t("goals.habit.none")}
    </p>
  );
}

function BooleanMark({ goal }: { goal: Goal }) {
  const setStatus = useSetGoalStatus();
  if (goal.status === "done") {
    return (
      <p className={styles.achieved}>
        <Check aria-hidden="true" /> {t("goals.bool.done")}
      </p>
    );
  }
  return (
    <Button
      variant="secondary"
      disabled={setStatus.isPending}
      onClick={() => setStatus.mutate({ id: goal.id, status: "done" })}
    >
      {t("goals.bool.markDone")}
    </Button>
  );
}
