import { CalendarSettingsCard } from "./CalendarSettingsCard";
import styles from "./SettingsCards.module.css";
import { type TimeZoneCardProps, TimeZoneCard } from "./TimeZoneCard";

/** The time-zone and calendar cards of the account page's settings tab, in their order. */
export function AccountSettingsCards({ onZoneStored }: TimeZoneCardProps) {
  return (
    <div className={styles.stack}>
      <TimeZoneCard onZoneStored={onZoneStored} />
      <CalendarSettingsCard />
    </div>
  );
}
