import { clsx } from "clsx";
import { Check, CircleHelp, Sparkles, X } from "lucide-react";
import { useEffect, useState } from "react";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { ConfirmDialog } from "@shell/ui/ConfirmDialog";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { useToast } from "@shell/ui/toastContext";
import { formatDate, formatNumber } from "@shell/format/format";
import { canDecompose } from "../assistant";
import type { GoalView } from "../goalViews";
import { childrenOf, nextLowerLevel } from "../hierarchy";
import type { Goal } from "../model";
import { roundHalfUp } from "@data/numbers";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { SMART_LETTERS } from "../smart";
import {
  STATUS_AFTER,
  actionNeedsReason,
  activeChildCount,
  offersCompletion,
  statusActions,
  type StatusAction,
} from "../status";
import { useDeleteGoal, useRestoreGoal, useSetGoalStatus } from "../useGoalMutations";
import { useProgressHistory } from "../useGoalQueries";
import { DropGoalDialog } from "./DropGoalDialog";
import { dueText } from "./GoalCard";
import { DecomposeDialog, SmartCoachDialog } from "./GoalAssistantDialogs";
import { GoalEditForm } from "./GoalEditForm";
import {
  areaLabel,
  levelLabel,
  smartHintText,
  smartLetterName,
  smartStateName,
  statusLabel,
} from "./goalLabels";
import styles from "./GoalPanel.module.css";
import { GoalTypeSection } from "./GoalTypeSection";
import { LinkedEventsSection } from "./LinkedEventsSection";
import { LinkGoalDialog } from "./LinkGoalDialog";
import { PaceLine } from "./PaceLine";

type PanelDialog = "drop" | "link" | "delete" | "complete" | "smart" | "decompose" | null;

interface GoalPanelProps {
  view: GoalView;
  goals: readonly Goal[];
  views: ReadonlyMap<string, GoalView>;
  today: string;
  /** While a page-level dialog is open, Escape belongs to that dialog. */
  suspended: boolean;
  /** The 100 % prompt was dismissed for this goal since the panel opened. */
  promptDismissed: boolean;
  onDismissPrompt: (goalId: string) => void;
  onClose: () => void;
  onSelect: (goalId: string) => void;
  onAddChild: (parent: Goal) => void;
}

export function GoalPanel({
  view,
  goals,
  views,
  today,
  suspended,
  promptDismissed,
  onDismissPrompt,
  onClose,
  onSelect,
  onAddChild,
}: GoalPanelProps) {
  const { goal, progress, pace, smart } = view;
  const [editing, setEditing] = useState(false);
  const [dialog, setDialog] = useState<PanelDialog>(null);
  const setStatus = useSetGoalStatus();
  const remove = useDeleteGoal();
  const restore = useRestoreGoal();
  const history = useProgressHistory(goal.id);
  const toast = useToast();
  // The assistant is reached through the host's window, not from the bare preview.
  const insideHost = useStartState().status !== "preview";

  useEffect(() => {
    if (editing || dialog !== null || suspended) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [editing, dialog, suspended, onClose]);

  const children = childrenOf(goals, goal.id);
  const parent = goal.parent_id ? (goals.find((g) => g.id === goal.parent_id) ?? null) : null;
  const childLevel = nextLowerLevel(goal.level);

  // Completing and dropping can be taken back from the toast: the status and reason before.
  const changeStatus = (action: StatusAction, reason: string | null = null) => {
    const before = { id: goal.id, status: goal.status, reason: goal.status_reason };
    // After the promise, not in mutate's callbacks: those are skipped once the refreshed board
    // has unmounted this panel, and the Undo toast must come whatever the screen shows by then.
    setStatus.mutateAsync({ id: goal.id, status: STATUS_AFTER[action], reason }).then(() => {
      setDialog(null);
      if (action === "done" || action === "drop") {
        toast.success(t(action === "done" ? "goals.toast.done" : "goals.toast.dropped"), {
          label: t("common.undo"),
          onAction: () => setStatus.mutate(before),
        });
      }
    }, ignoreShownFailure);
  };

  const activeChildren = activeChildCount(goals, goal.id);
  const runAction = (action: StatusAction) => {
    if (actionNeedsReason(action)) setDialog("drop");
    else if (action === "done" && activeChildren > 0) setDialog("complete");
    else changeStatus(action);
  };

  const dueLine =
    dueText(goal) +
    (goal.target_value !== null && goal.metric_unit
      ? ` · ${formatNumber(goal.target_value)} ${goal.metric_unit}`
      : "");

  return (
    <aside className={styles.panel} aria-label={goal.title}>
      <header className={styles.header}>
        <div>
          <p className={styles.labels}>
            {[levelLabel(goal.level), areaLabel(goal.area), statusLabel(goal.status)].join(" · ")}
          </p>
          <h2 className={clsx(styles.title, goal.status === "done" && styles.done)}>
            {goal.title}
          </h2>
        </div>
        <Button variant="ghost" size="icon" aria-label={t("goals.close")} onClick={onClose}>
          <X aria-hidden="true" />
        </Button>
      </header>

      {offersCompletion(goal, progress) && !promptDismissed ? (
        <div className={styles.prompt} role="status">
          <p className={styles.promptTitle}>{t("goals.markDoneTitle")}</p>
          <p>{t("goals.markDoneText")}</p>
          <div className={styles.actions}>
            <Button size="small" onClick={() => runAction("done")} disabled={setStatus.isPending}>
              {t("goals.markDoneYes")}
            </Button>
            <Button size="small" variant="ghost" onClick={() => onDismissPrompt(goal.id)}>
              {t("update.later")}
            </Button>
          </div>
        </div>
      ) : null}

      {editing ? (
        <GoalEditForm
          goal={goal}
          parent={parent}
          hasChildren={children.length > 0}
          onDone={() => setEditing(false)}
        />
      ) : (
        <>
          {goal.description ? <p className={styles.description}>{goal.description}</p> : null}
          <div className={styles.block}>
            <div className={styles.progressHead}>
              <span>{t("goals.progress")}</span>
              <span className={styles.percent}>{roundHalfUp(progress)}%</span>
            </div>
            <ProgressBar value={progress} label={t("goals.progress")} />
            {pace ? <PaceLine pace={pace} full /> : null}
            <p className={styles.muted}>{dueLine}</p>
            {goal.status_reason ? (
              <p className={styles.muted}>
                {t("goals.fields.reason")}: {goal.status_reason}
              </p>
            ) : null}
          </div>

          <GoalTypeSection goal={goal} today={today} />

          <section className={styles.block} aria-label={t("goals.smart.label")}>
            <h3 className={styles.heading}>{t("goals.smart.label")}</h3>
            <ul className={styles.smartList}>
              {SMART_LETTERS.map((letter) => {
                const { state, hint } = smart[letter];
                const Icon = state === "pass" ? Check : state === "fail" ? X : CircleHelp;
                return (
                  <li key={letter} className={clsx(styles.smartItem, styles[state])}>
                    <Icon aria-hidden="true" className={styles.smartIcon} />
                    <span>
                      <strong>{smartLetterName(letter)}</strong>
                      <span className="visually-hidden">: {smartStateName(state)}</span>
                      {hint ? (
                        <span className={styles.smartHint}>{smartHintText(hint)}</span>
                      ) : null}
                    </span>
                  </li>
                );
              })}
            </ul>
          </section>

          {/* One primary step (the first status change), the rest quieter; deleting sits apart. */}
          <div className={styles.actions}>
            {statusActions(goal.status).map((action, index) => (
              <Button
                key={action}
                size="small"
                variant={index === 0 ? "primary" : "ghost"}
                disabled={setStatus.isPending}
                onClick={() => runAction(action)}
              >
                {t(`goals.actions.${action}`)}
              </Button>
            ))}
            <Button size="small" variant="secondary" onClick={() => setEditing(true)}>
              {t("goals.actions.edit")}
            </Button>
            {insideHost ? (
              <Button size="small" variant="ghost" onClick={() => setDialog("smart")}>
                <Sparkles aria-hidden="true" size={16} />
                {t("ai.smartButton")}
              </Button>
            ) : null}
            {insideHost && childLevel && canDecompose(goal) ? (
              <Button size="small" variant="ghost" onClick={() => setDialog("decompose")}>
                <Sparkles aria-hidden="true" size={16} />
                {t("ai.decomposeButton")}
              </Button>
            ) : null}
            <Button size="small" variant="ghost" onClick={() => setDialog("link")}>
              {t("goals.actions.link")}
            </Button>
            <Button
              size="small"
              variant="ghost"
              className={styles.quietDanger}
              onClick={() => setDialog("delete")}
            >
              {t("goals.actions.delete")}
            </Button>
          </div>

          <section className={styles.block} aria-label={t("goals.children")}>
            <div className={styles.progressHead}>
              <h3 className={styles.heading}>{t("goals.children")}</h3>
              {childLevel ? (
                <Button size="small" variant="ghost" onClick={() => onAddChild(goal)}>
                  {t("goals.addChild")}
                </Button>
              ) : null}
            </div>
            {children.length === 0 ? (
              <p className={styles.muted}>{t("goals.noChildren")}</p>
            ) : (
              <ul className={styles.plainList}>
                {children.map((child) => (
                  <li key={child.id}>
                    <button
                      type="button"
                      className={styles.childLink}
                      onClick={() => onSelect(child.id)}
                    >
                      <span>{child.title}</span>
                      <span className={styles.percent}>
                        {roundHalfUp(views.get(child.id)?.progress ?? 0)}%
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>

          <LinkedEventsSection goalId={goal.id} />

          <section className={styles.block} aria-label={t("goals.history")}>
            <h3 className={styles.heading}>{t("goals.history")}</h3>
            {history.data && history.data.length > 0 ? (
              <ul className={styles.plainList}>
                {history.data.map((entry) => (
                  <li key={entry.date} className={styles.historyRow}>
                    <span>{formatDate(entry.date)}</span>
                    <span className={styles.percent}>{roundHalfUp(entry.progress)}%</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className={styles.muted}>{t("goals.noHistory")}</p>
            )}
          </section>
        </>
      )}

      {dialog === "drop" ? (
        <DropGoalDialog
          busy={setStatus.isPending}
          onClose={() => setDialog(null)}
          onDrop={(reason) => changeStatus("drop", reason)}
        />
      ) : null}
      {dialog === "complete" ? (
        <ConfirmDialog
          title={t("goals.completeConfirm.title")}
          description={t("goals.completeConfirm.text", { count: activeChildren })}
          confirmLabel={t("goals.completeConfirm.yes")}
          busy={setStatus.isPending}
          onClose={() => setDialog(null)}
          onConfirm={() => changeStatus("done")}
        />
      ) : null}
      {dialog === "smart" ? (
        <SmartCoachDialog
          goal={goal}
          parent={parent}
          report={smart}
          today={today}
          onClose={() => setDialog(null)}
        />
      ) : null}
      {dialog === "decompose" && childLevel ? (
        <DecomposeDialog
          goal={goal}
          childLevel={childLevel}
          childTitles={children.map((child) => child.title)}
          today={today}
          onClose={() => setDialog(null)}
        />
      ) : null}
      {dialog === "link" ? (
        <LinkGoalDialog goal={goal} goals={goals} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === "delete" ? (
        <ConfirmDialog
          title={t("goals.deleteConfirm")}
          description={goal.title}
          confirmLabel={t("goals.actions.delete")}
          danger
          busy={remove.isPending}
          onClose={() => setDialog(null)}
          onConfirm={() =>
            remove.mutateAsync(goal.id).then((deleted) => {
              setDialog(null);
              onClose();
              toast.success(t("goals.toast.deleted"), {
                label: t("common.undo"),
                onAction: () => restore.mutate(deleted),
              });
            }, ignoreShownFailure)
          }
        />
      ) : null}
    </aside>
  );
}
