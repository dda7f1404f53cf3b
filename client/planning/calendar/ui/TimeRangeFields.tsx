import { t } from "@shell/i18n/translate";
import { TextField } from "@shell/ui/TextField";

/**
 * Start and end as time fields in 5-minute steps; `error` shows under the start. Shared by the
 * event dialog and the blocks of the assistant's day plan.
 */
export function TimeRangeFields({
  start,
  end,
  error,
  onChange,
}: {
  start: string;
  end: string;
  error?: string;
  onChange: (patch: { start?: string; end?: string }) => void;
}) {
  return (
    <>
      <TextField
        label={t("calendar.fields.start")}
        error={error}
        type="time"
        step={300}
        value={start}
        onValueChange={(value) => onChange({ start: value })}
      />
      <TextField
        label={t("calendar.fields.end")}
        type="time"
        step={300}
        value={end}
        onValueChange={(value) => onChange({ end: value })}
      />
    </>
  );
}
