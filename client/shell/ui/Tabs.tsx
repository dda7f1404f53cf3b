import * as TabsPrimitive from "@radix-ui/react-tabs";
import type { ReactNode } from "react";
import styles from "./Tabs.module.css";

export interface TabDefinition {
  value: string;
  label: ReactNode;
  content: ReactNode;
}

export interface TabsProps {
  tabs: readonly TabDefinition[];
  /** Without a value the first tab starts selected and the tabs keep their own state. */
  value?: string;
  onValueChange?: (value: string) => void;
  /** Controls at the right end of the tab list. */
  extra?: ReactNode;
  label?: string;
  className?: string;
}

export function Tabs({ tabs, value, onValueChange, extra, label, className }: TabsProps) {
  const selection = value === undefined ? { defaultValue: tabs[0]?.value } : { value };
  return (
    <TabsPrimitive.Root {...selection} onValueChange={onValueChange} className={className}>
      <div className={styles.bar}>
        <TabsPrimitive.List className={styles.list} aria-label={label}>
          {tabs.map((tab) => (
            <TabsPrimitive.Trigger key={tab.value} value={tab.value} className={styles.tab}>
              {tab.label}
            </TabsPrimitive.Trigger>
          ))}
        </TabsPrimitive.List>
        {extra ? <div className={styles.extra}>{extra}</div> : null}
      </div>
      {tabs.map((tab) => (
        <TabsPrimitive.Content key={tab.value} value={tab.value} className={styles.panel}>
          {tab.content}
        </TabsPrimitive.Content>
      ))}
    </TabsPrimitive.Root>
  );
}
