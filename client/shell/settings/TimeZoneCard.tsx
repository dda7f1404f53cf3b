import { Globe2 } from "lucide-react";
import { effectiveTimeZone, offeredTimeZones, systemTimeZone } from "@data/settings/timeZone";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { Select } from "@shell/ui/TextInput";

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
  // A zone that arrived from another device stays selectable even if it is not offered here.
  const zones: string[] = [...offeredTimeZones];
  if (current !== "" && !zones.includes(current)) zones.push(current);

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
          <Select
            {...control}
            value={current}
            disabled={stored.isPending || save.isPending}
            onChange={(event) => choose(event.target.value)}
          >
            <option value="">{t("account.tz.system", { tz: system })}</option>
            {zones.map((zone) => (
              <option key={zone} value={zone}>
                {zone}
              </option>
            ))}
          </Select>
        )}
      </Field>
    </SectionCard>
  );
}
