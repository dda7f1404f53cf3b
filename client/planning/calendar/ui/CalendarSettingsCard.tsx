import { useEffect, useState } from "react";
import { CalendarDays } from "lucide-react";
import {
  overloadHoursRange,
  parseOverloadHours,
  readShowNoGoal,
} from "@data/settings/calendarSettings";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import styles from "./CalendarSettingsCard.module.css";

export function CalendarSettingsCard() {
  const showNoGoal = useSetting("calendar.show_no_goal");
  const overload = useSetting("calendar.day_overload_hours");
  const save = useSetSetting();
  const storedHours = String(overload.value);
  const [hoursText, setHoursText] = useState(storedHours);
  const [hoursRefused, setHoursRefused] = useState(false);

  useEffect(() => setHoursText(storedHours), [storedHours]);

  // Kept as typed until the field is left, so "12" is not stored as 1 on the way. A value it
  // cannot take stays on screen with the message, and nothing is stored.
  const commitHours = () => {
    const hours = parseOverloadHours(hoursText);
    setHoursRefused(hours === null);
    if (hours === null) return;
    if (String(hours) !== storedHours) {
      save.mutate({ key: "calendar.day_overload_hours", value: hours });
    }
  };

  return (
    <SectionCard icon={<CalendarDays />} title={t("account.calendar.title")}>
      <div className={styles.stack}>
        <Checkbox
          label={t("account.calendar.showNoGoal")}
          checked={readShowNoGoal(showNoGoal.value)}
          disabled={showNoGoal.isPending}
          onChange={(event) =>
            save.mutate({ key: "calendar.show_no_goal", value: event.target.checked })
          }
        />
        <Field
          label={t("account.calendar.overload")}
          error={hoursRefused ? t("account.calendar.overloadInvalid") : undefined}
        >
          {(control) => (
            <div className={styles.withUnit}>
              <TextInput
                {...control}
                type="number"
                inputMode="numeric"
                min={overloadHoursRange.min}
                max={overloadHoursRange.max}
                step={1}
                className={styles.hours}
                value={hoursText}
                disabled={overload.isPending}
                onChange={(event) => {
                  setHoursText(event.target.value);
                  if (parseOverloadHours(event.target.value) !== null) setHoursRefused(false);
                }}
                onBlur={commitHours}
                onKeyDown={(event) => {
                  if (event.key === "Enter") commitHours();
                }}
              />
              <span className={styles.unit}>{t("units.h")}</span>
            </div>
          )}
        </Field>
      </div>
    </SectionCard>
  );
}
