import { Bell, Pencil, Plus } from "lucide-react";
import { useState } from "react";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import type { Med } from "../../medical/medicalModel";
import { useMeds } from "../../medical/useMedical";
import { MedDialog } from "./MedDialog";
import styles from "./Medical.module.css";
import { Pillbox } from "./Pillbox";

function medSchedule(med: Med, today: string): string {
  let line = med.times.join(", ");
  if (med.every_days > 1) line += ` · ${t("health.meds.every", { n: med.every_days })}`;
  const to = med.end_date ? formatDate(med.end_date) : t("health.meds.noEnd");
  line += ` · ${t("health.meds.period", { from: formatDate(med.start_date), to })}`;
  if (med.end_date !== null && med.end_date < today) line += ` · ${t("health.meds.finished")}`;
  return line;
}

export function MedsTab({ today }: { today: string }) {
  const meds = useMeds();
  const [editing, setEditing] = useState<Med | "new" | null>(null);
  return (
    <div className={styles.stack}>
      <Pillbox date={today} today={today} />
      <SectionCard
        title={t("health.meds.list")}
        action={
          <Button variant="ghost" size="small" onClick={() => setEditing("new")}>
            <Plus aria-hidden="true" /> {t("health.meds.add")}
          </Button>
        }
      >
        {meds.error ? (
          <p className={styles.error} role="alert">
            {meds.error.message}
          </p>
        ) : !meds.data ? (
          <p className={styles.note}>{t("common.loading")}</p>
        ) : meds.data.length === 0 ? (
          <p className={styles.note}>{t("health.meds.empty")}</p>
        ) : (
          <ul className={styles.list}>
            {meds.data.map((med) => (
              <li
                key={med.id}
                className={`${styles.row} ${med.end_date !== null && med.end_date < today ? styles.dimmed : ""}`}
              >
                <span className={styles.grow}>
                  <strong>{med.dose ? `${med.name} · ${med.dose}` : med.name}</strong>
                  <br />
                  <span className={styles.muted}>{medSchedule(med, today)}</span>
                </span>
                {med.remind ? (
                  <Bell aria-label={t("health.meds.reminders")} size={14} role="img" />
                ) : null}
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.meds.editOne", { name: med.name })}
                  onClick={() => setEditing(med)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ul>
        )}
        <p className={styles.note}>{t("health.meds.disclaimer")}</p>
      </SectionCard>
      {editing !== null ? (
        <MedDialog
          med={editing === "new" ? null : editing}
          today={today}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </div>
  );
}
