import type { ReactNode } from "react";
import { TriangleAlert } from "lucide-react";
import gateCard from "@shell/ui/GateCard.module.css";
import styles from "./GateAlertCard.module.css";

/** The card of the two recovery screens: danger icon, title, text, then the actions. */
export function GateAlertCard({
  title,
  text,
  children,
}: {
  title: string;
  text: string;
  children: ReactNode;
}) {
  return (
    <section
      className={`${gateCard.card} ${styles.alert}`}
      role="alert"
      aria-labelledby="gate-alert-title"
    >
      <div className={styles.icon} aria-hidden="true">
        <TriangleAlert size={28} />
      </div>
      <h1 id="gate-alert-title" className={styles.title}>
        {title}
      </h1>
      <p className={styles.text}>{text}</p>
      {children}
    </section>
  );
}
