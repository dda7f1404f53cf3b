import { Download, Upload } from "lucide-react";
import { useRef } from "react";
import { errorText } from "@data/bridge/errorText";
import { nowTimestamp } from "@data/time";
import { domainMutation, ignoreShownFailure } from "@data/useDomainMutation";
import { offerDownload } from "@shell/files/offerDownload";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { useToast } from "@shell/ui/toastContext";
import { IcsError, IcsTooDenseError, readIcs, writeIcs } from "../ics";
import { maxOccurrencesPerDay } from "../recurrence";
import { takesEvents } from "../model";
import { useCalendarRepositories, useCalendars, useTimeZone } from "../useCalendarQueries";

const useCalendarMutation = domainMutation("calendar");

/** Export of the first calendar to an .ics file, and import of a file's events into it. */
export function IcsActions() {
  const { calendar } = useCalendarRepositories();
  const calendars = useCalendars();
  const timeZone = useTimeZone();
  const toast = useToast();
  const input = useRef<HTMLInputElement>(null);
  const target = calendars.data?.find(takesEvents);
  // Without the calendar list there is nothing to export into or import from: a click says why
  // and reads the list again instead of doing nothing.
  const unread = calendars.isError;
  const explainUnread = () => {
    toast.error(t("common.readFailed", { reason: errorText(calendars.error) }));
    void calendars.refetch();
  };

  const importFile = useCalendarMutation(
    async (text: string) => {
      if (!target) return 0;
      const events = readIcs(text, timeZone);
      if (events.length === 0) throw new IcsError(t("calendar.ics.empty"));
      return calendar.importEvents(target.id, events);
    },
    {
      errorToast: (failure) =>
        failure instanceof IcsTooDenseError
          ? t("calendar.ics.tooDense", {
              title: failure.title,
              n: failure.perDay,
              limit: maxOccurrencesPerDay,
            })
          : failure instanceof IcsError
            ? t("calendar.ics.bad", { reason: failure.message })
            : t("calendar.ics.fileFailed", { reason: errorText(failure) }),
    },
  );

  const exportFile = async () => {
    if (!target) return;
    try {
      const events = await calendar.eventsOfCalendar(target.id);
      const file = new Blob([writeIcs(events, nowTimestamp())], { type: "text/calendar" });
      // The window's host shows its own message when saving fails; a cancelled save says nothing.
      const outcome = await offerDownload(file, "dovrik-calendar.ics");
      if (outcome === "saved" || outcome === "handed-over") {
        toast.success(t("calendar.ics.exported", { n: events.length }));
      }
    } catch (failure) {
      toast.error(t("calendar.ics.fileFailed", { reason: errorText(failure) }));
    }
  };

  return (
    <>
      <Button
        variant="ghost"
        disabled={!target && !unread}
        onClick={() => (unread ? explainUnread() : void exportFile())}
      >
        <Download aria-hidden="true" /> {t("calendar.ics.export")}
      </Button>
      <Button
        variant="ghost"
        disabled={(!target && !unread) || importFile.isPending}
        onClick={() => (unread ? explainUnread() : input.current?.click())}
      >
        <Upload aria-hidden="true" /> {t("calendar.ics.import")}
      </Button>
      <input
        ref={input}
        type="file"
        accept=".ics,text/calendar"
        hidden
        data-testid="ics-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (!file) return;
          file
            .text()
            .catch((failure: unknown) => {
              toast.error(t("calendar.ics.fileFailed", { reason: errorText(failure) }));
              throw failure;
            })
            .then((text) => importFile.mutateAsync(text))
            .then((n) => toast.success(t("calendar.ics.imported", { n })), ignoreShownFailure);
        }}
      />
    </>
  );
}
