import { clsx } from "clsx";
import type { ComponentPropsWithoutRef, ReactNode } from "react";
import styles from "./Card.module.css";

export function Card({ className, ...rest }: ComponentPropsWithoutRef<"div">) {
  return <div className={clsx(styles.card, className)} {...rest} />;
}

export interface SectionCardProps {
  icon?: ReactNode;
  title: ReactNode;
  /** A control at the right end of the header row. */
  action?: ReactNode;
  children?: ReactNode;
  className?: string;
}

export function SectionCard({ icon, title, action, children, className }: SectionCardProps) {
  return (
    <section className={clsx(styles.card, className)}>
      <header className={styles.header}>
        {icon ? (
          <span className={styles.icon} aria-hidden="true">
            {icon}
          </span>
        ) : null}
        <h2 className={styles.title}>{title}</h2>
        {action ? <div className={styles.action}>{action}</div> : null}
      </header>
      {children}
    </section>
  );
}

/** Title and content on one line, for short facts and single controls. */
export function CompactSectionCard({ icon, title, action, children, className }: SectionCardProps) {
  return (
    <section className={clsx(styles.card, styles.compact, className)}>
      {icon ? (
        <span className={styles.icon} aria-hidden="true">
          {icon}
        </span>
      ) : null}
      <h2 className={styles.title}>{title}</h2>
      <div className={styles.compactBody}>{children}</div>
      {action ? <div className={styles.action}>{action}</div> : null}
    </section>
  );
}
