import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import type { HealthDay } from "../dayView";
import { activityKindName } from "../labels";
import type { Activity } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import { ActivityTypesDialog } from "./ActivityTypesDialog";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import styles from "./HealthPage.module.css";
import { WorkoutDialog } from "./WorkoutDialog";
import { workoutDetails } from "./workoutText";

/** The day's workouts oldest first, with their calories; dragged onto a day button they move. */
export function WorkoutsCard({ day }: { day: HealthDay }) {
  const locale = useActiveLocale();
  const [editing, setEditing] = useState<Activity | "new" | null>(null);
  const [typesOpen, setTypesOpen] = useState(false);
  const remove = useHealthMutation((repo, id: string) => repo.activities.softDelete(id));
  return (
    <SectionCard
      title={t("health.activities")}
      action={
        <Button variant="ghost" size="small" onClick={() => setEditing("new")}>
          <Plus aria-hidden="true" /> {t("health.addActivity")}
        </Button>
      }
    >
      {day.activities.length === 0 ? (
        <p className={styles.note}>{t("health.noActivities")}</p>
      ) : (
        <ul className={styles.list}>
          {day.activities.map((activity) => {
            const type = day.types.find((candidate) => candidate.id === activity.custom_type_id);
            return (
              <DraggableListItem
                key={activity.id}
                kind="activity"
                itemId={activity.id}
                className={styles.row}
                data-activity-id={activity.id}
              >
                <span className={styles.rowTitle}>
                  {activityKindName(activity.type, type, locale)}
                  {workoutDetails(activity)}
                </span>
                <span className={styles.rowFigure}>
                  {activity.kcal === null
                    ? "—"
                    : t("health.kcal", {
                        value: formatNumber(activity.kcal, { maximumFractionDigits: 0 }),
                      })}
                </span>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.editActivity")}
                  onClick={() => setEditing(activity)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.deleteActivity")}
                  onClick={() => remove.mutate(activity.id)}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </DraggableListItem>
            );
          })}
        </ul>
      )}
      <div className={styles.actions}>
        <Button variant="outline" size="small" onClick={() => setTypesOpen(true)}>
          {t("health.activity.kinds.manage")}
        </Button>
      </div>
      {editing !== null ? (
        <WorkoutDialog
          day={day}
          activity={editing === "new" ? null : editing}
          onClose={() => setEditing(null)}
        />
      ) : null}
      {typesOpen ? <ActivityTypesDialog onClose={() => setTypesOpen(false)} /> : null}
    </SectionCard>
  );
}
