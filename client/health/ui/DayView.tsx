import { ChevronLeft, ChevronRight, UserRound } from "lucide-react";
import { useEffect, useState } from "react";
import { addDays } from "@data/days";
import { formatDate, formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import { Button } from "@shell/ui/Button";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { useToast } from "@shell/ui/toastContext";
import { isProfileComplete } from "../energyTarget";
import { MEALS, type Meal } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import { useHealthDay } from "../useHealthQueries";
import { AddFoodDialog } from "./AddFoodDialog";
import { DishEditor } from "./DishEditor";
import type { DraggedItem } from "@shell/dnd/dropZones";
import { useDropZone } from "@shell/dnd/useDrag";
import { EnergySummary } from "./EnergySummary";
import styles from "./HealthPage.module.css";
import { MealCard } from "./MealCard";
import { Pillbox } from "./medical/Pillbox";
import { ProductEditor } from "./ProductEditor";
import { ProfileDialog } from "./ProfileDialog";
import { WeightBox } from "./WeightBox";
import { WorkoutsCard } from "./WorkoutsCard";

const DAY_DROPS = ["food", "activity"] as const;

// The profile prompt opens by itself once per run of the application, not on every visit.
let profilePromptShown = false;

type Editor = "product" | "dish" | null;

// Weekday names are lower case in Russian and Polish; only the heading's first letter is raised.
const capitalized = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

export function DayView({ today }: { today: string }) {
  const [date, setDate] = useState(today);
  const day = useHealthDay(date);
  const toast = useToast();
  const [profileOpen, setProfileOpen] = useState(false);
  const [addFor, setAddFor] = useState<{ meal: Meal; tab?: string } | null>(null);
  const [editor, setEditor] = useState<Editor>(null);

  const data = day.data;
  const needsProfile = data
    ? !isProfileComplete(data.profile) && !data.profile?.kcal_target
    : false;

  useEffect(() => {
    if (needsProfile && !profilePromptShown) {
      profilePromptShown = true;
      setProfileOpen(true);
    }
  }, [needsProfile]);

  useCreateShortcut(() => setAddFor({ meal: "snack" }));

  const moveToDay = useHealthMutation(
    async (repo, { kind, id, to }: { kind: "food" | "activity"; id: string; to: string }) => {
      if (kind === "food") await repo.food.update(id, { date: to });
      else await repo.activities.update(id, { date: to });
      return to;
    },
    { onSuccess: (to) => toast.show(t("health.movedTo", { date: formatDate(to) }), "success") },
  );

  const previous = addDays(date, -1);
  const next = addDays(date, 1);
  // An entry or workout dropped on a day button moves to that day.
  const moveOnDrop = (to: string) => (item: DraggedItem) => {
    if (item.kind === "food" || item.kind === "activity") {
      moveToDay.mutate({ kind: item.kind, id: item.id, to });
    }
  };
  const previousZone = useDropZone("health:previous-day", DAY_DROPS, moveOnDrop(previous));
  const nextZone = useDropZone("health:next-day", DAY_DROPS, moveOnDrop(next));

  return (
    <div className={styles.stack}>
      <div className={styles.dayHeader}>
        <Button
          variant="outline"
          size="icon"
          aria-label={t("health.prevDay")}
          title={t("health.dropHint")}
          className={styles.dropZone}
          onClick={() => setDate(previous)}
          {...previousZone}
        >
          <ChevronLeft aria-hidden="true" />
        </Button>
        <h2 className={styles.dayTitle} aria-live="polite">
          {capitalized(formatWeekday(date, "long"))}, {formatDate(date, "dayMonth")}
        </h2>
        <Button
          variant="outline"
          size="icon"
          aria-label={t("health.nextDay")}
          title={t("health.dropHint")}
          className={styles.dropZone}
          onClick={() => setDate(next)}
          {...nextZone}
        >
          <ChevronRight aria-hidden="true" />
        </Button>
        {date !== today ? (
          <Button variant="outline" onClick={() => setDate(today)}>
            {t("health.today")}
          </Button>
        ) : null}
        <Button variant="secondary" onClick={() => setProfileOpen(true)}>
          <UserRound aria-hidden="true" /> {t("health.profile.edit")}
        </Button>
      </div>

      {data ? (
        <>
          {needsProfile ? (
            <div className={`${styles.banner}`} role="status">
              <span>{t("health.profile.required")}</span>
              <Button variant="primary" onClick={() => setProfileOpen(true)}>
                {t("health.profile.title")}
              </Button>
            </div>
          ) : null}
          <EnergySummary day={data} />
          <div className={styles.meals}>
            {MEALS.map((meal) => (
              <MealCard
                key={meal}
                meal={meal}
                entries={data.food.filter((entry) => (entry.meal ?? "snack") === meal)}
                onAdd={() => setAddFor({ meal })}
              />
            ))}
          </div>
          <div className={styles.actions}>
            <Button variant="outline" onClick={() => setEditor("product")}>
              {t("health.products.add")}
            </Button>
            <Button variant="outline" onClick={() => setEditor("dish")}>
              {t("health.products.addDish")}
            </Button>
          </div>
          <div className={styles.bottomRow}>
            <WorkoutsCard day={data} />
            <WeightBox day={data} />
          </div>
        </>
      ) : day.isError ? (
        <ReadFailure error={day.error} onRetry={day.refetch} />
      ) : (
        <p className={styles.note}>{t("common.loading")}</p>
      )}

      <Pillbox date={date} today={today} withAdd />

      {profileOpen ? (
        <ProfileDialog profile={data?.profile ?? null} onClose={() => setProfileOpen(false)} />
      ) : null}
      {addFor ? (
        <AddFoodDialog
          date={date}
          meal={addFor.meal}
          onClose={() => setAddFor(null)}
          onEditor={(kind) => setEditor(kind)}
        />
      ) : null}
      {editor === "product" ? <ProductEditor onClose={() => setEditor(null)} /> : null}
      {editor === "dish" ? <DishEditor onClose={() => setEditor(null)} /> : null}
    </div>
  );
}
