import { Pencil, Plus } from "lucide-react";
import { useState } from "react";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import type { Visit } from "../../medical/medicalModel";
import { useVisits } from "../../medical/useMedical";
import { FilesCard } from "./FilesCard";
import styles from "./Medical.module.css";
import { VisitDialog } from "./VisitDialog";

const detailFields = ["reason", "conclusion", "recommendations"] as const;

export function VisitsTab({ today }: { today: string }) {
  const visits = useVisits();
  const [editing, setEditing] = useState<Visit | "new" | null>(null);
  return (
    <div className={styles.stack}>
      <div className={styles.actions}>
        <Button variant="primary" onClick={() => setEditing("new")}>
          <Plus aria-hidden="true" /> {t("health.visits.add")}
        </Button>
      </div>
      <FilesCard owner="visit" today={today} />
      <SectionCard title={t("health.tabs.visits")}>
        {visits.error ? (
          <p className={styles.error} role="alert">
            {visits.error.message}
          </p>
        ) : !visits.data ? (
          <p className={styles.note}>{t("common.loading")}</p>
        ) : visits.data.length === 0 ? (
          <p className={styles.note}>{t("health.visits.empty")}</p>
        ) : (
          <ul className={styles.list} data-testid="visits">
            {visits.data.map((visit) => (
              <li key={visit.id} className={styles.row}>
                <div className={styles.grow}>
                  <strong>
                    {[visit.doctor, formatDate(visit.date), visit.clinic]
                      .filter(Boolean)
                      .join(" · ")}
                  </strong>
                  {detailFields.map((field) =>
                    visit[field] ? (
                      <p key={field} className={styles.note}>
                        {`${t(`health.visits.${field}`)}: ${visit[field]}`}
                      </p>
                    ) : null,
                  )}
                  {visit.next_date ? (
                    <p className={styles.note}>
                      {t("health.visits.next", { date: formatDate(visit.next_date) })}
                    </p>
                  ) : null}
                </div>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.visits.editOne", { name: visit.doctor })}
                  onClick={() => setEditing(visit)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
      {editing !== null ? (
        <VisitDialog
          visit={editing === "new" ? null : editing}
          today={today}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </div>
  );
}
