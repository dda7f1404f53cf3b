import { clsx } from "clsx";
import type { ReactNode } from "react";
import { CompactSectionCard, SectionCard } from "@shell/ui/Card";
import styles from "./TodayPage.module.css";

interface WidgetProps {
  icon: ReactNode;
  title: string;
  link?: ReactNode;
  /** Across both columns even when it has something to show. */
  wide?: boolean;
  /** The short text of a widget with nothing to show; it then collapses into one line. */
  empty?: string | null;
  children?: ReactNode;
}

/** A Today card: with nothing to show it collapses into one line across both columns. */
export function Widget({ icon, title, link, wide, empty, children }: WidgetProps) {
  if (empty) {
    return (
      <CompactSectionCard icon={icon} title={title} action={link} className={styles.wide}>
        <span className={styles.muted}>{empty}</span>
      </CompactSectionCard>
    );
  }
  return (
    <SectionCard icon={icon} title={title} action={link} className={clsx(wide && styles.wide)}>
      {children}
    </SectionCard>
  );
}
