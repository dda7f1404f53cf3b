import { Plus } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { goalsByLevel } from "../goalFilters";
import type { GoalView } from "../goalViews";
import { GOAL_LEVELS, type Goal, type GoalLevel } from "../model";
import { GoalCard } from "./GoalCard";
import styles from "./GoalViews.module.css";
import { levelLabel } from "./goalLabels";

interface GoalColumnsProps {
  shown: readonly Goal[];
  views: ReadonlyMap<string, GoalView>;
  selectedId: string | null;
  onSelect: (goalId: string) => void;
  onCreateAt: (level: GoalLevel) => void;
}

/** One column per horizon, each listing its goals in repository order. */
export function GoalColumns({ shown, views, selectedId, onSelect, onCreateAt }: GoalColumnsProps) {
  const columns = goalsByLevel(shown);
  return (
    <div className={styles.columns}>
      {GOAL_LEVELS.map((level) => (
        <section key={level} className={styles.column} aria-label={levelLabel(level)}>
          <header className={styles.columnHeader}>
            <h2 className={styles.columnTitle}>{levelLabel(level)}</h2>
            <Button
              variant="ghost"
              size="icon"
              aria-label={`${t("goals.create")}: ${levelLabel(level)}`}
              onClick={() => onCreateAt(level)}
            >
              <Plus aria-hidden="true" />
            </Button>
          </header>
          {columns[level].length === 0 ? (
            <p className={styles.none}>{t("goals.noGoalsInLevel")}</p>
          ) : (
            <ul className={styles.list}>
              {columns[level].map((goal) => {
                const view = views.get(goal.id);
                return view ? (
                  <li key={goal.id}>
                    <GoalCard view={view} selected={goal.id === selectedId} onSelect={onSelect} />
                  </li>
                ) : null;
              })}
            </ul>
          )}
        </section>
      ))}
    </div>
  );
}
