import { clsx } from "clsx";
import { memo, type KeyboardEvent } from "react";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { formatDate } from "@shell/format/format";
import type { GoalView } from "../goalViews";
import type { Goal } from "../model";
import { roundHalfUp } from "@data/numbers";
import styles from "./GoalCard.module.css";
import { statusLabel } from "./goalLabels";
import { PaceLine } from "./PaceLine";
import { SmartBadges } from "./SmartBadges";

export function dueText(goal: Pick<Goal, "due_date">): string {
  return goal.due_date ? t("goals.due", { date: formatDate(goal.due_date) }) : t("goals.noDue");
}

interface GoalCardProps {
  view: GoalView;
  selected: boolean;
  onSelect: (goalId: string) => void;
}

// Memoised: selecting one card must not re-render the hundreds of others.
export const GoalCard = memo(function GoalCard({ view, selected, onSelect }: GoalCardProps) {
  // Memoised cards would keep the old language's texts after a switch.
  useActiveLocale();
  const { goal, progress, pace, smart } = view;
  const select = () => onSelect(goal.id);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      select();
    }
  };
  const classes = [
    styles.card,
    goal.status !== "active" && styles.dimmed,
    selected && styles.selected,
  ];
  return (
    <article
      role="button"
      tabIndex={0}
      aria-pressed={selected}
      data-goal-id={goal.id}
      className={classes.filter(Boolean).join(" ")}
      onClick={select}
      onKeyDown={onKeyDown}
    >
      <h3 className={clsx(styles.title, goal.status === "done" && styles.done)}>{goal.title}</h3>
      <div className={styles.progressRow}>
        <ProgressBar value={progress} label={goal.title} className={styles.bar} />
        <span className={styles.percent}>{roundHalfUp(progress)}%</span>
      </div>
      {pace ? <PaceLine pace={pace} /> : null}
      <p className={styles.meta}>
        {dueText(goal)}
        {goal.status !== "active" ? ` · ${statusLabel(goal.status)}` : ""}
      </p>
      <SmartBadges report={smart} />
    </article>
  );
});
