import { Phone } from "lucide-react";
import { useState } from "react";
import { systemTimeZone } from "@data/settings/timeZone";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import {
  CRISIS_COUNTRIES,
  type CrisisCountry,
  helplinesFor,
  initialCountry,
  telLink,
} from "../chat/crisis";
import { useHelplines } from "../chat/useChat";
import styles from "./Crisis.module.css";

const isDate = (text: string) => /^\d{4}-\d{2}-\d{2}$/u.test(text);

/** "I need help now": helplines of the chosen country, or the emergency number. */
export function CrisisDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { status } = useStartState();
  const insideHost = status !== "preview";
  const stored = useSetting("support.country");
  const setSetting = useSetSetting();
  const [chosen, setChosen] = useState<CrisisCountry | null>(null);
  const country = chosen ?? initialCountry(stored.value, systemTimeZone());
  const helplines = useHelplines(open);
  const list = helplines.data ?? null;
  const contacts = helplinesFor(list, country);

  const choose = (next: CrisisCountry) => {
    setChosen(next);
    setSetting.mutate({ key: "support.country", value: next });
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={t("support.crisis.title")}
      description={t("support.crisis.text")}
    >
      <div className={styles.body}>
        <Field label={t("support.crisis.country")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={country}
              options={CRISIS_COUNTRIES}
              labelOf={(option) => t(`support.crisis.countries.${option}`)}
              onChange={choose}
            />
          )}
        </Field>
        {contacts.length > 0 ? (
          <ul className={styles.contacts} aria-label={t("support.crisis.title")}>
            {contacts.map((line) => (
              <li key={`${line.name}-${line.phone}`} className={styles.contact}>
                <span className={styles.name}>{line.name}</span>
                <span className={styles.phone}>{line.phone}</span>
                {line.hours ? <span className={styles.hours}>{line.hours}</span> : null}
                {insideHost ? (
                  <a className={styles.call} href={telLink(line.phone)}>
                    <Phone aria-hidden="true" size={16} />
                    {t("support.crisis.call")}
                  </a>
                ) : null}
              </li>
            ))}
          </ul>
        ) : (
          <div className={styles.fallback} role="note">
            <p>{t("support.crisis.fallback")}</p>
            {list?.verified ? null : (
              <p className={styles.hours}>{t("support.crisis.unverified")}</p>
            )}
          </div>
        )}
        {list?.verified && list.checkedAt ? (
          <p className={styles.hours}>
            {t("support.crisis.checked", {
              date: isDate(list.checkedAt) ? formatDate(list.checkedAt, "long") : list.checkedAt,
            })}
          </p>
        ) : null}
      </div>
    </Dialog>
  );
}
