import { Globe2 } from "lucide-react";
import { useMemo } from "react";
import { effectiveTimeZone, offeredTimeZones, systemTimeZone } from "@data/settings/timeZone";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { localeTag, t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { supportedTimeZones, timeZoneChoices } from "./timeZoneChoices";
import { TimeZonePicker } from "./TimeZonePicker";

export interface TimeZoneCardProps {
  /** Told the zone in effect after a successful change (the server's notification
   * preferences and the chat-bot schedule follow it); its failures are not shown. */
  onZoneStored?: (zone: string) => void | Promise<void>;
}

export function TimeZoneCard({ onZoneStored }: TimeZoneCardProps) {
  const stored = useSetting("user.tz");
  const save = useSetSetting();
  const system = systemTimeZone();
  const current = typeof stored.value === "string" ? stored.value : "";
  const tag = localeTag();
  const choices = useMemo(() => {
    // A zone that arrived from another device stays in the list even if it is not offered here.
    const zones = [...supportedTimeZones(offeredTimeZones), ...offeredTimeZones, "UTC"];
    if (current !== "") zones.push(current);
    return timeZoneChoices(zones, new Date(), tag);
  }, [current, tag]);

  const choose = (zone: string) =>
    save.mutate(
      { key: "user.tz", value: zone },
      {
        onSuccess: () => {
          Promise.resolve(onZoneStored?.(effectiveTimeZone(zone, system))).catch(() => undefined);
        },
      },
    );

  return (
    <SectionCard icon={<Globe2 />} title={t("account.tz.title")}>
      <Field label={t("account.tz.title")} hint={t("account.tz.hint")}>
        {(control) => (
          <TimeZonePicker
            control={control}
            value={current}
            systemZone={system}
            choices={choices}
            disabled={stored.isPending || save.isPending}
            onChange={choose}
          />
        )}
      </Field>
    </SectionCard>
  );
}
