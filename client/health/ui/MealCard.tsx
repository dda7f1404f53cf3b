import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { localizeFoodTitle } from "../builtinCatalogue";
import { mealLabel } from "../labels";
import type { FoodEntry, Meal } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import { useDropZone } from "@shell/dnd/useDrag";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import { EditFoodDialog } from "./EditFoodDialog";
import styles from "./HealthPage.module.css";

const FOOD_DROPS = ["food"] as const;

const whole = (value: number) => formatNumber(value, { maximumFractionDigits: 0 });

/** One meal of the day: its entries oldest first; entries dropped here change their meal. */
export function MealCard({
  meal,
  entries,
  onAdd,
}: {
  meal: Meal;
  entries: readonly FoodEntry[];
  onAdd: () => void;
}) {
  const locale = useActiveLocale();
  const [editing, setEditing] = useState<FoodEntry | null>(null);
  const remove = useHealthMutation((repo, id: string) => repo.food.softDelete(id));
  const changeMeal = useHealthMutation((repo, id: string) => repo.food.update(id, { meal }));
  const total = entries.reduce((sum, entry) => sum + entry.kcal, 0);

  const dropZone = useDropZone(`health:meal:${meal}`, FOOD_DROPS, ({ id }) => {
    if (!entries.some((entry) => entry.id === id)) changeMeal.mutate(id);
  });

  return (
    <div {...dropZone} className={styles.dropZone} data-meal={meal}>
      <SectionCard
        title={`${mealLabel(meal)} · ${t("health.kcal", { value: whole(total) })}`}
        action={
          <Button variant="ghost" size="small" onClick={onAdd}>
            <Plus aria-hidden="true" /> {t("health.addFood")}
          </Button>
        }
      >
        <ul className={styles.list}>
          {entries.map((entry) => {
            const title = localizeFoodTitle(entry.title, locale);
            return (
              <DraggableListItem
                key={entry.id}
                kind="food"
                itemId={entry.id}
                className={styles.row}
                title={t("health.dragEntry")}
                data-food-id={entry.id}
              >
                <span className={styles.rowTitle}>{title}</span>
                {entry.grams !== null && entry.grams > 0 ? (
                  <span className={styles.rowFigure}>
                    {t("health.gramsValue", {
                      value: formatNumber(entry.grams, { maximumFractionDigits: 1 }),
                    })}
                  </span>
                ) : null}
                <span className={styles.rowFigure}>
                  {t("health.kcal", { value: whole(entry.kcal) })}
                </span>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.editEntry", { title })}
                  onClick={() => setEditing(entry)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.deleteEntry", { title })}
                  onClick={() => remove.mutate(entry.id)}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </DraggableListItem>
            );
          })}
        </ul>
      </SectionCard>
      {editing ? <EditFoodDialog entry={editing} onClose={() => setEditing(null)} /> : null}
    </div>
  );
}
