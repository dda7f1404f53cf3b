import { t } from "@shell/i18n/translate";
import type { Calendar } from "../model";
import { defaultCalendarId, defaultCalendarName } from "../model";
import { nthWeekdayOf, type RepeatChoice } from "../ruleForm";

/** The default calendar's stored name is Russian; other languages show their own. */
export function calendarName(calendar: Calendar): string {
  const name =
    calendar.id === defaultCalendarId && calendar.name === defaultCalendarName
      ? t("calendar.defaultName")
      : calendar.name;
  return calendar.source === "google" ? t("calendar.googleSuffix", { name }) : name;
}

export function repeatLabel(choice: RepeatChoice, day: string): string {
  switch (choice) {
    case "monthly_day":
      return t("calendar.repeat.monthly_day", { day: Number(day.slice(8, 10)) });
    case "monthly_nth": {
      const { nth, weekday } = nthWeekdayOf(day);
      return t("calendar.repeat.monthly_nth", {
        nth: t(`calendar.nth.${nth}`),
        weekday: t(`calendar.weekdayGen.${weekday}`),
      });
    }
    default:
      return t(`calendar.repeat.${choice}`);
  }
}
