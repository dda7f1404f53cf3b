import { useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { Trash2 } from "lucide-react";
import { closeJournalManager } from "../managerDialogState";
import { JOURNAL_TITLE_MAX, type Journal, journalIconNames, type JournalIconName } from "../model";
import { useCreateJournal, useRemoveJournal, useSetJournalHidden } from "../useJournalMutations";
import { useJournals } from "../useJournalQueries";
import { journalIcon } from "./journalIcons";
import { journalTitle } from "./journalTitle";
import styles from "./Journals.module.css";

/** "Journals in the menu": show, hide, delete custom journals and create new ones. */
export function JournalManagerDialog() {
  const journals = useJournals();
  const toast = useToast();
  const create = useCreateJournal();
  const [name, setName] = useState("");
  const [icon, setIcon] = useState<JournalIconName>("book");

  const submit = () => {
    if (name.trim() === "" || create.isPending) return;
    create.mutateAsync({ title: name, icon }).then(() => {
      toast.success(t("journals.manager.created"));
      setName("");
    }, ignoreShownFailure);
  };

  return (
    <Dialog
      open
      onClose={closeJournalManager}
      title={t("journals.manager.title")}
      description={t("journals.manager.text")}
    >
      <ul className={styles.list} aria-label={t("journals.manager.title")}>
        {(journals.data ?? []).map((journal) => (
          <ManagedJournal key={journal.id} journal={journal} />
        ))}
      </ul>
      <form
        className={styles.form}
        aria-label={t("journals.manager.create")}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <h3>{t("journals.manager.create")}</h3>
        <Field label={t("journals.manager.name")}>
          {(control) => (
            <TextInput
              {...control}
              maxLength={JOURNAL_TITLE_MAX}
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          )}
        </Field>
        <div className={styles.icons} role="radiogroup" aria-label={t("journals.manager.icon")}>
          {journalIconNames.map((choice) => {
            const Icon = journalIcon(choice);
            return (
              <button
                key={choice}
                type="button"
                role="radio"
                aria-checked={icon === choice}
                aria-label={choice}
                className={styles.iconChoice}
                onClick={() => setIcon(choice)}
              >
                <Icon aria-hidden="true" size={18} />
              </button>
            );
          })}
        </div>
        <div className={styles.row}>
          <Button type="submit" disabled={name.trim() === "" || create.isPending}>
            {t("journals.manager.createBtn")}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function ManagedJournal({ journal }: { journal: Journal }) {
  const setHidden = useSetJournalHidden();
  const remove = useRemoveJournal();
  const [confirming, setConfirming] = useState(false);
  const Icon = journalIcon(journal.icon);
  const title = journalTitle(journal);
  return (
    <li className={styles.journalRow}>
      <Icon aria-hidden="true" size={18} />
      <span className={journal.hidden ? styles.struck : undefined}>{title}</span>
      <Button
        size="small"
        variant="outline"
        onClick={() => setHidden.mutate({ id: journal.id, hidden: !journal.hidden })}
      >
        {journal.hidden ? t("journals.manager.show") : t("journals.manager.hide")}
      </Button>
      {journal.kind !== "custom" ? null : confirming ? (
        <Button size="small" variant="danger" onClick={() => remove.mutate(journal.id)}>
          {t("journals.manager.remove")}
        </Button>
      ) : (
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("journals.manager.removeConfirm", { title })}
          title={t("journals.manager.removeConfirm", { title })}
          onClick={() => setConfirming(true)}
        >
          <Trash2 aria-hidden="true" size={16} />
        </Button>
      )}
    </li>
  );
}
