import { clsx } from "clsx";
import type { ReactNode } from "react";
import { CompactSectionCard, SectionCard } from "@shell/ui/Card";
import { ReadFailure } from "@shell/ui/ReadFailure";
import styles from "./TodayPage.module.css";

interface WidgetProps {
  icon: ReactNode;
  title: string;
  link?: ReactNode;
  /** Across both columns even when it has something to show. */
  wide?: boolean;
  /** The short text of a widget with nothing to show; it then collapses into one line. */
  empty?: string | null;
  /** Its data is still on the way (marked for the benchmarks and assistive technology). */
  loading?: boolean;
  /** The read behind it: when it failed, the card says why and offers a Retry instead. */
  read?: { isError: boolean; error: unknown; refetch: () => unknown };
  children?: ReactNode;
}

/** A Today card: with nothing to show it collapses into one line across both columns. */
export function Widget({
  icon,
  title,
  link,
  wide,
  empty,
  loading = false,
  read,
  children,
}: WidgetProps) {
  if (read?.isError) {
    return (
      <div data-today-widget="">
        <SectionCard icon={icon} title={title} action={link}>
          <ReadFailure error={read.error} onRetry={read.refetch} />
        </SectionCard>
      </div>
    );
  }
  return (
    <div
      className={clsx((wide || empty) && styles.wide)}
      data-today-widget=""
      data-loading={loading ? "" : undefined}
      aria-busy={loading || undefined}
    >
      {empty ? (
        <CompactSectionCard icon={icon} title={title} action={link}>
          <span className={styles.muted}>{empty}</span>
        </CompactSectionCard>
      ) : (
        <SectionCard icon={icon} title={title} action={link}>
          {children}
        </SectionCard>
      )}
    </div>
  );
}
