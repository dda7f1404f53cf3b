import { Trash2 } from "lucide-react";
import { type FormEvent, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { TextArea } from "@shell/ui/TextInput";
import type { Business } from "../model";
import { useAddJournal, useRemoveJournal } from "../useBusinessMutations";
import { useBusinessData } from "../useBusinessQueries";
import styles from "./Business.module.css";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function JournalTab({ business, today }: { business: Business; today: string }) {
  const data = useBusinessData(business.id);
  const [text, setText] = useState("");
  const add = useAddJournal();
  const remove = useRemoveJournal();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (text.trim() === "") return;
    add
      .mutateAsync({ businessId: business.id, date: today, text })
      .then(() => setText(""), ignoreShownFailure);
  };
  return (
    <div className={styles.stack}>
      <SectionCard title={t("business.tabs.journal")}>
        <form className={styles.stack} onSubmit={submit} aria-label={t("business.tabs.journal")}>
          <TextArea
            aria-label={t("business.tabs.journal")}
            placeholder={t("business.journalPlaceholder")}
            rows={3}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <div>
            <Button type="submit" disabled={text.trim() === "" || add.isPending}>
              {t("business.journalSave")}
            </Button>
          </div>
        </form>
      </SectionCard>
      {data.isPending ? (
        <p className={styles.status}>{t("common.loading")}</p>
      ) : data.isError ? (
        <ReadFailure error={data.error} onRetry={data.refetch} />
      ) : data.data.journal.length === 0 ? (
        <p className={styles.hint}>{t("business.journalEmpty")}</p>
      ) : (
        <ul className={styles.list}>
          {data.data.journal.map((note) => (
            <li key={note.id} className={styles.item}>
              <span className={styles.itemText}>
                <small className={styles.hint}>{formatDate(note.date)}</small>
                <p className={styles.note}>{note.text}</p>
              </span>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("business.journalDelete")}
                title={t("business.journalDelete")}
                onClick={() => remove.mutate(note.id)}
              >
                <Trash2 aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
