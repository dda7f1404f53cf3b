import { Sparkles } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { useSidebarJournals } from "@shell/navigation/sidebarJournals";
import { JournalList } from "./JournalList";
import { NavList } from "./NavList";
import { PhotoSwitch, ThemeSwitch } from "./ThemeSwitch";
import styles from "./Sidebar.module.css";

export interface SidebarProps {
  /** Called when a link is followed, so the small-window overlay can close. */
  onNavigate?: () => void;
  /** The signed-in account's footer, when there is a session. */
  footer?: ReactNode;
  className?: string;
}

export function Sidebar({ onNavigate, footer, className }: SidebarProps) {
  const journals = useSidebarJournals();
  return (
    <div className={[styles.sidebar, className].filter(Boolean).join(" ")}>
      <div className={styles.brand}>
        <span className={styles.brandMark} aria-hidden="true">
          <Sparkles />
        </span>
        <span className={styles.brandName}>{t("app.name")}</span>
      </div>
      <nav className={styles.nav} aria-label={t("nav.menu")}>
        <NavList onNavigate={onNavigate} />
        <JournalList {...journals} onNavigate={onNavigate} />
      </nav>
      <div className={styles.bottom}>
        <div className={styles.switches}>
          <ThemeSwitch />
          <PhotoSwitch />
        </div>
        {footer}
      </div>
    </div>
  );
}
