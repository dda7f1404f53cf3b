import { Bell, Plus } from "lucide-react";
import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { dosesOn } from "../../medical/doseSchedule";
import { takenMark } from "../../medical/medicalRepository";
import type { Dose } from "../../medical/medicalModel";
import { useMeds, useSetTaken, useTakenOn } from "../../medical/useMedical";
import { MedDialog } from "./MedDialog";
import styles from "./Medical.module.css";

function doseDetails(dose: Dose): string {
  const parts = [dose.med.name];
  if (dose.med.dose) parts.push(dose.med.dose);
  if (dose.med.with_food) parts.push(t(`health.meds.food.${dose.med.with_food}`));
  return parts.join(" · ");
}

/** The doses of one day, each with its "taken" box; on the Day view with an add button. */
export function Pillbox({
  date,
  today,
  withAdd,
}: {
  date: string;
  today: string;
  withAdd?: boolean;
}) {
  const meds = useMeds();
  const taken = useTakenOn(date);
  const setTaken = useSetTaken();
  const [adding, setAdding] = useState(false);
  const doses = meds.data ? dosesOn(meds.data, date) : [];
  const failed = meds.error ?? taken.error;
  return (
    <SectionCard
      title={date === today ? t("health.meds.today") : t("health.meds.dayTitle")}
      action={
        withAdd ? (
          <Button variant="ghost" size="small" onClick={() => setAdding(true)}>
            <Plus aria-hidden="true" /> {t("health.meds.add")}
          </Button>
        ) : null
      }
    >
      {failed ? (
        <p className={styles.error} role="alert">
          {failed.message}
        </p>
      ) : !meds.data || !taken.data ? (
        <p className={styles.note}>{t("common.loading")}</p>
      ) : doses.length === 0 ? (
        <p className={styles.note}>{t("health.meds.noDoses")}</p>
      ) : (
        <ul className={styles.list} data-testid="pillbox">
          {doses.map((dose) => {
            const isTaken = taken.data.has(takenMark(dose.med.id, dose.time));
            return (
              <li key={`${dose.med.id}|${dose.time}`} className={styles.row}>
                <input
                  type="checkbox"
                  checked={isTaken}
                  title={t("health.meds.taken")}
                  aria-label={t("health.meds.takenDose", { name: dose.med.name, time: dose.time })}
                  onChange={(event) =>
                    setTaken.mutate({
                      medId: dose.med.id,
                      date,
                      time: dose.time,
                      taken: event.target.checked,
                    })
                  }
                />
                <span className={isTaken ? styles.struck : undefined}>
                  <span className={styles.time}>{dose.time}</span> {doseDetails(dose)}
                </span>
                {dose.med.remind ? (
                  <Bell aria-label={t("health.meds.reminders")} size={14} role="img" />
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      {adding ? <MedDialog med={null} today={today} onClose={() => setAdding(false)} /> : null}
    </SectionCard>
  );
}
