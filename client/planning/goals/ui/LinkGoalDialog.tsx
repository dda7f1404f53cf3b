import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { Tabs } from "@shell/ui/Tabs";
import { childCandidates, parentCandidates } from "../hierarchy";
import type { Goal } from "../model";
import { useMoveGoal } from "../useGoalMutations";
import { levelLabel } from "./goalLabels";
import styles from "./GoalForms.module.css";

interface LinkGoalDialogProps {
  goal: Goal;
  goals: readonly Goal[];
  onClose: () => void;
}

const goalLabel = (goal: Goal) => `${levelLabel(goal.level)} · ${goal.title}`;

export function LinkGoalDialog({ goal, goals, onClose }: LinkGoalDialogProps) {
  const move = useMoveGoal();
  const [parentId, setParentId] = useState(goal.parent_id ?? "");
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const parents = parentCandidates(goals, goal);
  const children = childCandidates(goals, goal);
  const byId = new Map(goals.map((g) => [g.id, g]));

  const saveParent = async () => {
    setBusy(true);
    try {
      await move.mutateAsync({ id: goal.id, parentId: parentId === "" ? null : parentId });
      onClose();
    } catch {
      // Shown by the mutation's error toast; the dialog stays open for another choice.
    } finally {
      setBusy(false);
    }
  };

  // Goals are moved one after another; those already moved stay moved when a later one fails.
  const addChildren = async () => {
    setBusy(true);
    try {
      for (const id of children.map((c) => c.id).filter((id) => ticked.has(id))) {
        await move.mutateAsync({ id, parentId: goal.id });
      }
      onClose();
    } catch {
      // Shown by the mutation's error toast; the dialog stays open for another choice.
    } finally {
      setBusy(false);
    }
  };

  const toggle = (id: string, on: boolean) => {
    const next = new Set(ticked);
    if (on) next.add(id);
    else next.delete(id);
    setTicked(next);
  };

  const asChild = (
    <div className={styles.form}>
      <Field label={t("goals.fields.parent")} hint={t("goals.link.asChildHint")}>
        {(control) => (
          <OptionSelect
            {...control}
            value={parentId}
            options={["", ...parents.map((candidate) => candidate.id)]}
            labelOf={(id) => {
              const candidate = byId.get(id);
              return candidate ? goalLabel(candidate) : t("goals.fields.noParent");
            }}
            onChange={setParentId}
          />
        )}
      </Field>
      <div className={styles.actions}>
        <Button onClick={() => void saveParent()} disabled={busy}>
          {t("goals.link.save")}
        </Button>
      </div>
    </div>
  );

  const asParent =
    children.length === 0 ? (
      <p className={styles.hint}>{t("goals.link.noCandidates")}</p>
    ) : (
      <div className={styles.form}>
        <p className={styles.hint}>{t("goals.link.asParentHint")}</p>
        <ul className={styles.choices}>
          {children.map((candidate) => {
            const current = candidate.parent_id ? byId.get(candidate.parent_id) : undefined;
            const nowIn = current ? ` — ${t("goals.link.nowIn", { title: current.title })}` : "";
            return (
              <li key={candidate.id}>
                <Checkbox
                  label={`${goalLabel(candidate)}${nowIn}`}
                  checked={ticked.has(candidate.id)}
                  onChange={(e) => toggle(candidate.id, e.target.checked)}
                />
              </li>
            );
          })}
        </ul>
        <div className={styles.actions}>
          <Button onClick={() => void addChildren()} disabled={busy || ticked.size === 0}>
            {t("goals.link.addChildren", { n: ticked.size })}
          </Button>
        </div>
      </div>
    );

  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={t("goals.link.title")}
      description={goal.title}
      footer={
        <Button variant="ghost" onClick={onClose} disabled={busy}>
          {t("common.cancel")}
        </Button>
      }
    >
      <Tabs
        label={t("goals.link.title")}
        tabs={[
          { value: "child", label: t("goals.link.asChild"), content: asChild },
          { value: "parent", label: t("goals.link.asParent"), content: asParent },
        ]}
      />
    </Dialog>
  );
}
