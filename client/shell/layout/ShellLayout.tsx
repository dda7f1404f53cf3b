import { Outlet, useRouterState } from "@tanstack/react-router";
import { Menu } from "lucide-react";
import { useCallback, useState, type ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { useNavItems } from "@shell/modules/shellModules";
import { pageKeyOf } from "@shell/navigation/pageKey";
import { QuickNavPalette } from "@shell/navigation/QuickNavPalette";
import { ShortcutsDialog } from "@shell/navigation/ShortcutsDialog";
import { useSidebarJournals } from "@shell/navigation/sidebarJournals";
import { useGlobalShortcuts } from "@shell/navigation/useGlobalShortcuts";
import { HeroBackground } from "./HeroBackground";
import { MobileMenu } from "./MobileMenu";
import { MottoLine } from "./MottoLine";
import { Sidebar } from "./Sidebar";
import styles from "./ShellLayout.module.css";
import { useMediaQuery } from "./useMediaQuery";

/** The medium breakpoint: from here on the sidebar is always shown. */
const MEDIUM_WINDOW = "(min-width: 768px)";

export interface ShellLayoutProps {
  /** The language menu, at the right of the top row. */
  languageMenu?: ReactNode;
  /** The signed-in account's footer under the sidebar's switches. */
  accountFooter?: ReactNode;
  /** Dialogs and background work of other sections that live as long as the layout. */
  children?: ReactNode;
}

export function ShellLayout({ languageMenu, accountFooter, children }: ShellLayoutProps) {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const { journals } = useSidebarJournals();
  const navItems = useNavItems();
  const pageKey = pageKeyOf(
    pathname,
    navItems,
    (id) => journals.find((journal) => journal.id === id)?.kind,
  );
  // The overlay belongs to the page it was opened on and to small windows: going elsewhere
  // (a link, a shortcut) or widening the window closes it.
  const [menuOpenedAt, setMenuOpenedAt] = useState<string | null>(null);
  const wide = useMediaQuery(MEDIUM_WINDOW);
  const menuOpen = menuOpenedAt === pathname && !wide;
  const setMenuOpen = (open: boolean) => setMenuOpenedAt(open ? pathname : null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const openPalette = useCallback(() => setPaletteOpen(true), []);
  const [helpOpen, setHelpOpen] = useState(false);
  const openHelp = useCallback(() => setHelpOpen(true), []);
  useGlobalShortcuts(openPalette, openHelp);

  return (
    <div className={styles.shell}>
      <aside className={styles.sidebar}>
        <Sidebar footer={accountFooter} />
      </aside>
      <MobileMenu open={menuOpen} onOpenChange={setMenuOpen} footer={accountFooter} />
      <div className={styles.main}>
        <HeroBackground pageKey={pageKey} />
        <div className={styles.column}>
          <div className={styles.topRow}>
            <button
              type="button"
              className={styles.menuButton}
              aria-label={t("nav.menu")}
              aria-haspopup="dialog"
              aria-expanded={menuOpen}
              onClick={() => setMenuOpen(true)}
            >
              <Menu aria-hidden="true" />
            </button>
            <div className={styles.topRowEnd}>{languageMenu}</div>
          </div>
          <MottoLine pageKey={pageKey} />
          <main className={styles.page}>
            <Outlet />
          </main>
        </div>
      </div>
      <QuickNavPalette open={paletteOpen} onClose={() => setPaletteOpen(false)} />
      <ShortcutsDialog open={helpOpen} onClose={() => setHelpOpen(false)} />
      {children}
    </div>
  );
}
