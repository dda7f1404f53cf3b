import { Pencil } from "lucide-react";
import { useState } from "react";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { INTENSITY_MET, nearestIntensity } from "../activityEnergy";
import { activityTypeName, intensityLabel, intensityShort } from "../labels";
import { type ActivityType, INTENSITIES, type Intensity } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import { useActivityTypes } from "../useHealthQueries";
import styles from "./HealthPage.module.css";

/** All own workout types, hidden ones included: rename, change intensity, hide or restore. */
export function ActivityTypesDialog({ onClose }: { onClose: () => void }) {
  const locale = useActiveLocale();
  const types = useActivityTypes(true);
  const [editing, setEditing] = useState<ActivityType | "new" | null>(null);
  const archive = useHealthMutation((repo, type: ActivityType) =>
    repo.updateActivityType(type.id, { archived: !type.archived }),
  );
  const list = types.data ?? [];
  return (
    <Dialog
      open
      onClose={onClose}
      title={t("health.tabs.kinds")}
      description={t("health.activity.kinds.text")}
      footer={
        <Button variant="outline" onClick={() => setEditing("new")}>
          {t("health.activity.kinds.add")}
        </Button>
      }
    >
      {types.data && list.length === 0 ? (
        <>
          <p>{t("health.activity.kinds.title")}</p>
          <p className={styles.note}>{t("health.activity.kinds.empty")}</p>
        </>
      ) : (
        <ul className={styles.list}>
          {list.map((type) => {
            const name = activityTypeName(type.name, locale);
            return (
              <li key={type.id} className={styles.row}>
                <span className={styles.rowTitle}>
                  {name}
                  {type.archived ? ` · ${t("health.activity.kinds.hidden")}` : ""}
                </span>
                <span className={styles.note}>{intensityShort(nearestIntensity(type.met))}</span>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={`${t("health.activity.kinds.edit")}: ${name}`}
                  onClick={() => setEditing(type)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
                <Button variant="ghost" size="small" onClick={() => archive.mutate(type)}>
                  {type.archived
                    ? t("health.activity.kinds.unarchive")
                    : t("health.activity.kinds.archive")}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {editing !== null ? (
        <TypeEditor type={editing === "new" ? null : editing} onClose={() => setEditing(null)} />
      ) : null}
    </Dialog>
  );
}

function TypeEditor({ type, onClose }: { type: ActivityType | null; onClose: () => void }) {
  const locale = useActiveLocale();
  const [name, setName] = useState(type ? activityTypeName(type.name, locale) : "");
  const [intensity, setIntensity] = useState<Intensity>(
    type ? nearestIntensity(type.met) : "moderate",
  );
  const save = useHealthMutation(
    async (repo, values: { name: string; met: number }) => {
      if (type) await repo.updateActivityType(type.id, values);
      else await repo.createActivityType(values.name, values.met);
    },
    { onSuccess: onClose },
  );
  return (
    <FormDialog
      title={type ? t("health.activity.kinds.edit") : t("health.activity.kinds.add")}
      submitLabel={t("common.save")}
      submitDisabled={name.trim() === ""}
      busy={save.isPending}
      onSubmit={() => save.mutate({ name, met: INTENSITY_MET[intensity] })}
      onClose={onClose}
    >
      <div className={styles.form}>
        <TextField label={t("health.activity.typeName")} value={name} onValueChange={setName} />
        <Field label={t("health.activity.intensity")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={intensity}
              options={INTENSITIES}
              labelOf={intensityLabel}
              onChange={setIntensity}
            />
          )}
        </Field>
      </div>
    </FormDialog>
  );
}
