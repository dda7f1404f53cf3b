import { Link, useRouterState } from "@tanstack/react-router";
import { Settings2 } from "lucide-react";
import { t } from "@shell/i18n/translate";
import type { SidebarJournals } from "@shell/navigation/sidebarJournals";
import styles from "./Sidebar.module.css";

export function JournalList({
  journals,
  manage,
  onNavigate,
}: SidebarJournals & { onNavigate?: () => void }) {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const headingId = "sidebar-journals-heading";
  // Nothing to list and nothing to manage yet: a lone heading would only puzzle.
  if (journals.length === 0 && !manage) return null;
  return (
    <section className={styles.journals} aria-labelledby={headingId}>
      <div className={styles.journalsHead}>
        <h2 id={headingId} className={styles.sectionTitle}>
          {t("journals.title")}
        </h2>
        {manage ? (
          <button
            type="button"
            className={styles.iconButton}
            aria-label={t("journals.manage")}
            title={t("journals.manage")}
            onClick={() => {
              onNavigate?.();
              manage();
            }}
          >
            <Settings2 aria-hidden="true" />
          </button>
        ) : null}
      </div>
      <ul className={styles.list}>
        {journals.map(({ id, title, Icon }) => {
          const path = `/journal/${encodeURIComponent(id)}`;
          const active = pathname === path;
          return (
            <li key={id}>
              <Link
                to="/journal/$journalId"
                params={{ journalId: id }}
                className={styles.link}
                data-active={active || undefined}
                aria-current={active ? "page" : undefined}
                onClick={onNavigate}
              >
                <Icon className={styles.linkIcon} aria-hidden="true" />
                <span className={styles.linkLabel}>{title}</span>
              </Link>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
