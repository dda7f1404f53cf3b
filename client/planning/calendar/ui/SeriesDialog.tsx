import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import type { SeriesMode } from "../calendarRepository";
import styles from "./Calendar.module.css";

export interface SeriesDialogProps {
  purpose: "change" | "delete";
  onChoose: (mode: SeriesMode) => void;
  onClose: () => void;
}

/** Which occurrences of a recurring event a change or a deletion applies to. */
export function SeriesDialog({ purpose, onChoose, onClose }: SeriesDialogProps) {
  return (
    <Dialog
      open
      onClose={onClose}
      title={t("calendar.series.title")}
      description={
        purpose === "change" ? t("calendar.series.text") : t("calendar.series.deleteText")
      }
    >
      <div className={styles.seriesChoices}>
        <Button variant="outline" onClick={() => onChoose("this")}>
          {t("calendar.series.this")}
        </Button>
        <Button variant="outline" onClick={() => onChoose("following")}>
          {t("calendar.series.following")}
        </Button>
        <Button variant="outline" onClick={() => onChoose("all")}>
          {t("calendar.series.all")}
        </Button>
      </div>
    </Dialog>
  );
}
