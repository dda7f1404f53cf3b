import { useMemo, useState } from "react";
import { addDays } from "@data/days";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { DateInput, Select, TextArea, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import type { SeriesMode } from "../calendarRepository";
import { buildEvent, type EventForm, formOfOccurrence, newEventForm } from "../eventForm";
import { type EventPatch, type GoalWeight, type Occurrence, takesEvents } from "../model";
import {
  repeatChoices,
  repeatEndKinds,
  type RepeatForm,
  weekdayCodes,
  weekdayOf,
} from "../ruleForm";
import { useCalendars, useGoalOptions, useLinkedGoal, useTimeZone } from "../useCalendarQueries";
import { useCreateEvent, useRemoveOccurrence, useUpdateOccurrence } from "../useCalendarMutations";
import { calendarName, repeatLabel } from "./calendarLabels";
import styles from "./Calendar.module.css";
import { SeriesDialog } from "./SeriesDialog";
import { TimeRangeFields } from "./TimeRangeFields";

const reminderOptions = [0, 10, 30, 60, 1440] as const;
const weights = ["0", "1", "2"] as const;

export interface EventDialogProps {
  /** The occurrence to edit; null for a new event. */
  occurrence: Occurrence | null;
  /** Whether the occurrence is marked done. */
  done?: boolean;
  /** A new event's fields (date, times, all-day). */
  initial?: Partial<EventForm>;
  onClose: () => void;
}

/** The event dialog: creates an event, or edits or deletes an occurrence (asking for the series mode). */
export function EventDialog({ occurrence, done = false, initial, onClose }: EventDialogProps) {
  const timeZone = useTimeZone();
  const calendars = useCalendars();
  const goals = useGoalOptions();
  const toast = useToast();
  const create = useCreateEvent();
  const update = useUpdateOccurrence();
  const remove = useRemoveOccurrence();

  const offered = useMemo(
    () =>
      (calendars.data ?? []).filter(
        (c) => takesEvents(c) || c.id === occurrence?.event.calendar_id,
      ),
    [calendars.data, occurrence],
  );
  const [form, setForm] = useState<EventForm>(() =>
    occurrence
      ? formOfOccurrence(occurrence, timeZone, done)
      : newEventForm(initial?.date ?? "", "", initial),
  );
  const [initialRepeat] = useState(form.repeat);
  const calendarId = form.calendarId || offered[0]?.id || "";
  const [error, setError] = useState<string | null>(null);
  const [asking, setAsking] = useState<null | "change" | "delete">(null);
  const busy = create.isPending || update.isPending || remove.isPending;
  const recurring = occurrence?.recurring === true;

  const change = (fields: Partial<EventForm>) => setForm((f) => ({ ...f, ...fields }));
  const changeRepeat = (fields: Partial<RepeatForm>) =>
    setForm((f) => ({ ...f, repeat: { ...f.repeat, ...fields } }));

  const finish = (text: string) => {
    toast.success(text);
    onClose();
  };

  const saveWith = (mode: SeriesMode | null) => {
    const built = buildEvent({ ...form, calendarId }, timeZone);
    if (!built.ok) {
      setError(built.error === "tooLong" ? t("calendar.tooLong") : t("calendar.badTime"));
      return;
    }
    if (occurrence === null) {
      create.mutateAsync(built.values).then(() => finish(t("calendar.saved")), ignoreShownFailure);
      return;
    }
    if (recurring && mode === null) {
      setAsking("change");
      return;
    }
    // The dialog has no location field: a stored location stays as it is.
    const values: EventPatch = { ...built.values };
    delete values.location;
    // Untouched repeat fields keep the stored rule (a split keeps its remaining COUNT, a moved
    // series carries its weekdays along); "this" makes a single event.
    const repeatUntouched = JSON.stringify(form.repeat) === JSON.stringify(initialRepeat);
    const keepsRule = mode === "this" || repeatUntouched;
    const patch = keepsRule ? { ...values, rrule: undefined } : values;
    // The done mark goes with the occurrence to wherever the save puts it.
    update
      .mutateAsync({
        occurrence,
        patch,
        mode: mode ?? "all",
        ...(form.done !== done ? { done: form.done } : {}),
      })
      .then(() => finish(t("calendar.saved")), ignoreShownFailure);
  };

  const deleteWith = (mode: SeriesMode | null) => {
    if (occurrence === null) return;
    if (recurring && mode === null) {
      setAsking("delete");
      return;
    }
    remove
      .mutateAsync({ occurrence, mode: mode ?? "all" })
      .then(() => finish(t("calendar.deleted")), ignoreShownFailure);
  };

  const chosenWeekdays =
    form.repeat.weekdays.length > 0
      ? form.repeat.weekdays
      : form.date
        ? [weekdayOf(form.date)]
        : [];

  const goalOptions = goals.data ?? [];
  const goalKnown = form.goalId === "" || goalOptions.some((g) => g.id === form.goalId);
  const linkedGoal = useLinkedGoal(form.goalId, goals.isSuccess && !goalKnown);
  // Without its calendars or goals the dialog could only save into the wrong place.
  const failedRead = [calendars, goals, linkedGoal].find((read) => read.isError) ?? null;

  return (
    <>
      <FormDialog
        title={occurrence ? t("calendar.editEvent") : t("calendar.newEvent")}
        submitLabel={t("common.save")}
        submitDisabled={form.title.trim() === "" || failedRead !== null}
        busy={busy}
        onSubmit={() => saveWith(null)}
        onClose={onClose}
        className={styles.eventDialog}
      >
        <div className={styles.form}>
          {failedRead ? (
            <ReadFailure
              error={failedRead.error}
              onRetry={() =>
                Promise.all([calendars, goals, linkedGoal].map((read) => read.refetch()))
              }
            />
          ) : null}
          <Field label={t("calendar.fields.title")}>
            {(control) => (
              <TextInput
                {...control}
                autoFocus
                value={form.title}
                onChange={(e) => change({ title: e.target.value })}
              />
            )}
          </Field>
          <Checkbox
            label={t("calendar.allDay")}
            checked={form.allDay}
            onChange={(e) => change({ allDay: e.target.checked })}
          />
          <div className={styles.formRow}>
            <Field label={t("calendar.fields.date")}>
              {(control) => (
                <DateInput
                  {...control}
                  value={form.date}
                  onChange={(e) => change({ date: e.target.value })}
                />
              )}
            </Field>
            {form.allDay ? (
              <Field label={t("calendar.fields.endDate")}>
                {(control) => (
                  <DateInput
                    {...control}
                    min={form.date}
                    value={form.endDate || form.date}
                    onChange={(e) => change({ endDate: e.target.value })}
                  />
                )}
              </Field>
            ) : (
              <TimeRangeFields
                start={form.start}
                end={form.end}
                error={error ?? undefined}
                onChange={change}
              />
            )}
          </div>
          <Field label={t("calendar.fields.repeat")}>
            {(control) => (
              <OptionSelect
                {...control}
                value={form.repeat.repeat}
                options={repeatChoices}
                labelOf={(choice) => repeatLabel(choice, form.date || "2026-01-01")}
                onChange={(repeat) => changeRepeat({ repeat })}
              />
            )}
          </Field>
          {form.repeat.repeat === "weekly" ? (
            <div className={styles.toggles} role="group" aria-label={t("calendar.repeat.weekly")}>
              {weekdayCodes.map((code) => {
                const on = chosenWeekdays.includes(code);
                return (
                  <Button
                    key={code}
                    type="button"
                    size="small"
                    variant={on ? "primary" : "outline"}
                    aria-pressed={on}
                    onClick={() =>
                      changeRepeat({
                        weekdays: on
                          ? chosenWeekdays.filter((c) => c !== code)
                          : [...chosenWeekdays, code],
                      })
                    }
                  >
                    {t(`calendar.weekdaysShort.${code}`)}
                  </Button>
                );
              })}
            </div>
          ) : null}
          {form.repeat.repeat !== "none" ? (
            <div className={styles.formRow}>
              <Field label={t("calendar.fields.repeatEnd")}>
                {(control) => (
                  <OptionSelect
                    {...control}
                    value={form.repeat.end}
                    options={repeatEndKinds}
                    labelOf={(kind) => t(`calendar.repeatEndKind.${kind}`)}
                    onChange={(end) =>
                      changeRepeat({
                        end,
                        until:
                          end === "until" && form.repeat.until === "" && form.date
                            ? addDays(form.date, 30)
                            : form.repeat.until,
                      })
                    }
                  />
                )}
              </Field>
              {form.repeat.end === "until" ? (
                <Field label={t("calendar.fields.until")}>
                  {(control) => (
                    <DateInput
                      {...control}
                      value={form.repeat.until}
                      onChange={(e) => changeRepeat({ until: e.target.value })}
                    />
                  )}
                </Field>
              ) : null}
              {form.repeat.end === "count" ? (
                <Field label={t("calendar.fields.count")}>
                  {(control) => (
                    <TextInput
                      {...control}
                      inputMode="numeric"
                      value={form.repeat.count}
                      onChange={(e) => changeRepeat({ count: e.target.value })}
                    />
                  )}
                </Field>
              ) : null}
            </div>
          ) : null}
          <fieldset className={styles.fieldset}>
            <legend>{t("calendar.fields.reminders")}</legend>
            <div className={styles.toggles}>
              {reminderOptions.map((minutes) => (
                <Checkbox
                  key={minutes}
                  label={t(`calendar.reminder.${minutes}`)}
                  checked={form.reminders.includes(minutes)}
                  onChange={(e) =>
                    change({
                      reminders: (e.target.checked
                        ? [...form.reminders, minutes]
                        : form.reminders.filter((m) => m !== minutes)
                      ).sort((a, b) => a - b),
                    })
                  }
                />
              ))}
            </div>
          </fieldset>
          <div className={styles.formRow}>
            <Field label={t("calendar.fields.goal")}>
              {(control) => (
                <Select
                  {...control}
                  value={form.goalId}
                  onChange={(e) => {
                    const goalId = e.target.value;
                    change({ goalId, weight: goalId === "" ? 0 : 2 });
                  }}
                >
                  <option value="">{t("calendar.fields.noGoal")}</option>
                  {goalOptions.map((goal) => (
                    <option key={goal.id} value={goal.id}>
                      {`${t(`goals.level.${goal.level}`)} · ${goal.title}`}
                    </option>
                  ))}
                  {!goalKnown ? (
                    <option value={form.goalId}>
                      {linkedGoal.data
                        ? `${t(`goals.level.${linkedGoal.data.level}`)} · ${linkedGoal.data.title}`
                        : linkedGoal.isPending && linkedGoal.fetchStatus === "fetching"
                          ? t("common.loading")
                          : t("calendar.fields.goalGone")}
                    </option>
                  ) : null}
                </Select>
              )}
            </Field>
            <Field label={t("calendar.fields.weight")}>
              {(control) => (
                <OptionSelect
                  {...control}
                  disabled={form.goalId === ""}
                  value={String(form.goalId === "" ? 0 : form.weight) as (typeof weights)[number]}
                  options={weights}
                  labelOf={(w) => t(`calendar.weight.${w}`)}
                  onChange={(w) => change({ weight: Number(w) as GoalWeight })}
                />
              )}
            </Field>
          </div>
          {offered.length > 1 ? (
            <Field label={t("calendar.fields.calendar")}>
              {(control) => (
                <Select
                  {...control}
                  value={calendarId}
                  onChange={(e) => change({ calendarId: e.target.value })}
                >
                  {offered.map((c) => (
                    <option key={c.id} value={c.id}>
                      {calendarName(c)}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          ) : null}
          <Field label={t("calendar.fields.note")}>
            {(control) => (
              <TextArea
                {...control}
                rows={2}
                value={form.note}
                onChange={(e) => change({ note: e.target.value })}
              />
            )}
          </Field>
          {occurrence ? (
            <Checkbox
              label={t("calendar.fields.done")}
              checked={form.done}
              onChange={(e) => change({ done: e.target.checked })}
            />
          ) : null}
          {occurrence ? (
            <div>
              <Button
                type="button"
                variant="danger"
                disabled={busy}
                onClick={() => deleteWith(null)}
              >
                {t("common.delete")}
              </Button>
            </div>
          ) : null}
        </div>
      </FormDialog>
      {asking ? (
        <SeriesDialog
          purpose={asking}
          onClose={() => setAsking(null)}
          onChoose={(mode) => {
            setAsking(null);
            if (asking === "change") saveWith(mode);
            else deleteWith(mode);
          }}
        />
      ) : null}
    </>
  );
}
