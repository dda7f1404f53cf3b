import { Suspense } from "react";
import { useShellContributions } from "@shell/modules/shellModules";
import styles from "./SettingsCards.module.css";

/** The settings cards of every module, in their order, for the account page's settings tab. */
export function ModuleSettingsCards() {
  const { settingsCards } = useShellContributions();
  return (
    <div className={styles.stack}>
      <Suspense fallback={null}>
        {settingsCards.map(({ Card }, index) => (
          <Card key={index} />
        ))}
      </Suspense>
    </div>
  );
}
