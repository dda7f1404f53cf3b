import { useEffect, useRef, useState } from "react";
import { lastDayOfMonth, monthOf } from "@data/days";
import { localDayOf } from "@data/localDay";
import { systemTimeZone } from "@data/settings/timeZone";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { TextInput } from "@shell/ui/TextInput";
import {
  goalCreation,
  useCreateGoal,
  useSetGoalStatus,
  useUpdateGoal,
} from "@planning/goals/useGoalMutations";
import { useGoalBoard } from "@planning/goals/useGoalQueries";
import {
  activeMonthGoals,
  newGoalTitles,
  previousMonth,
  reviewActions,
  type ReviewChoice,
  reviewStart,
} from "../monthlyReview";
import styles from "./Dialogs.module.css";

const CHOICES: readonly ReviewChoice[] = ["done", "carry", "drop"];
const choiceKey = {
  done: "goals.review.done",
  carry: "goals.review.carry",
  drop: "goals.review.drop",
} as const;

/**
 * The monthly goal review, hosted by the layout so that it opens on whatever page the person is.
 * The month is the device's local month; every way out stores it.
 */
export function MonthlyReviewDialog() {
  const stored = useSetting("goals.last_review_month");
  const reviewDay = useSetting("goals.monthly_review_day");
  const setSetting = useSetSetting();
  const [open, setOpen] = useState(false);
  const decided = useRef(false);
  const today = localDayOf(new Date(), systemTimeZone());
  const month = monthOf(today);

  useEffect(() => {
    // Deciding needs the two settings only; the goals are read once the review opens.
    if (decided.current || !stored.isSuccess || !reviewDay.isSuccess) return;
    decided.current = true;
    const start = reviewStart(stored.value, today, reviewDay.value);
    if (start.kind === "store")
      setSetting.mutate({ key: "goals.last_review_month", value: start.month });
    if (start.kind === "open") setOpen(true);
  }, [stored.isSuccess, stored.value, reviewDay.isSuccess, today, reviewDay.value, setSetting]);

  if (!open) return null;
  const finish = () => {
    setSetting.mutate({ key: "goals.last_review_month", value: month });
    setOpen(false);
  };
  return <MonthlyReviewOnceRead month={month} onFinish={finish} />;
}

/** The steps take the goal list as it is when they open, so they wait for it. */
function MonthlyReviewOnceRead(props: { month: string; onFinish: () => void }) {
  const board = useGoalBoard();
  return board.data ? <MonthlyReviewSteps {...props} /> : null;
}

function MonthlyReviewSteps({ month, onFinish }: { month: string; onFinish: () => void }) {
  const board = useGoalBoard();
  const limitSetting = useSetting("goals.monthly_new_limit").value;
  const limit = typeof limitSetting === "number" && limitSetting > 0 ? limitSetting : 5;
  const setStatus = useSetGoalStatus();
  const updateGoal = useUpdateGoal();
  const createGoal = useCreateGoal();
  const [step, setStep] = useState<1 | 2>(1);
  const [choices, setChoices] = useState(new Map<string, ReviewChoice>());
  const [titles, setTitles] = useState<string[]>([""]);
  const data = board.data;
  const [lastMonthGoals] = useState(() =>
    data ? activeMonthGoals(data.goals, previousMonth(month), data.timeZone) : [],
  );
  const quarterGoals = data
    ? data.goals.filter((goal) => goal.level === "quarter" && goal.status === "active").slice(0, 5)
    : [];

  function choose(id: string, choice: ReviewChoice) {
    const next = new Map(choices);
    if (next.get(id) === choice) next.delete(id);
    else next.set(id, choice);
    setChoices(next);
  }

  async function applyChoices() {
    // The reason is worded in the language of this moment and stays so.
    for (const action of reviewActions(choices, month, t("goals.review.title"))) {
      if (action.kind === "due")
        await updateGoal.mutateAsync({ id: action.id, patch: { due_date: action.due_date } });
      else
        await setStatus.mutateAsync({
          id: action.id,
          status: action.status,
          reason: action.status === "dropped" ? action.reason : null,
        });
    }
    setStep(2);
  }

  async function createGoals() {
    for (const title of newGoalTitles(titles, limit)) {
      await createGoal.mutateAsync(
        goalCreation({
          title,
          level: "month",
          area: "personal",
          due_date: lastDayOfMonth(month),
          parent_id: null,
        }),
      );
    }
    onFinish();
  }

  const busy = setStatus.isPending || updateGoal.isPending || createGoal.isPending;
  const footer =
    step === 1 ? (
      <>
        <Button variant="ghost" onClick={onFinish}>
          {t("goals.review.skip")}
        </Button>
        <Button disabled={busy} onClick={() => void applyChoices().catch(() => undefined)}>
          {t("goals.review.next")}
        </Button>
      </>
    ) : (
      <>
        <Button variant="ghost" onClick={onFinish}>
          {t("goals.review.skip")}
        </Button>
        <Button disabled={busy} onClick={() => void createGoals().catch(() => undefined)}>
          {t("goals.review.finish")}
        </Button>
      </>
    );

  return (
    <Dialog
      open
      onClose={onFinish}
      title={step === 1 ? t("goals.review.title") : t("goals.review.newTitle")}
      description={step === 1 ? t("goals.review.intro") : undefined}
      footer={footer}
    >
      {step === 1 ? (
        lastMonthGoals.length === 0 ? (
          <p className={styles.muted}>{t("goals.review.nothing")}</p>
        ) : (
          <ul className={styles.list}>
            {lastMonthGoals.map((goal) => (
              <li key={goal.id} className={styles.row}>
                <span className={styles.rowTitle}>{goal.title}</span>
                {CHOICES.map((choice) => (
                  <button
                    key={choice}
                    type="button"
                    className={styles.toggle}
                    aria-pressed={choices.get(goal.id) === choice}
                    aria-label={`${t(choiceKey[choice])}: ${goal.title}`}
                    onClick={() => choose(goal.id, choice)}
                  >
                    {t(choiceKey[choice])}
                  </button>
                ))}
              </li>
            ))}
          </ul>
        )
      ) : (
        <div className={styles.section}>
          {quarterGoals.length > 0 ? (
            <>
              <p className={styles.muted}>{t("goals.review.newHint", { limit })}</p>
              <ul className={styles.list}>
                {quarterGoals.map((goal) => (
                  <li key={goal.id} className={styles.muted}>
                    {goal.title}
                  </li>
                ))}
              </ul>
            </>
          ) : null}
          {titles.map((title, index) => (
            <TextInput
              key={index}
              value={title}
              aria-label={`${t("goals.review.newTitle")} ${index + 1}`}
              onChange={(event) =>
                setTitles(titles.map((known, i) => (i === index ? event.target.value : known)))
              }
            />
          ))}
          {titles.length < limit ? (
            <Button variant="outline" onClick={() => setTitles([...titles, ""])}>
              {t("goals.review.add")}
            </Button>
          ) : null}
        </div>
      )}
    </Dialog>
  );
}
