import { Outlet, useRouterState } from "@tanstack/react-router";
import { Menu } from "lucide-react";
import { lazy, Suspense, useCallback, useState, type ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { useNavItems } from "@shell/modules/shellModules";
import { pageKeyOf } from "@shell/navigation/pageKey";
import { useSidebarJournals } from "@shell/navigation/sidebarJournals";
import { useGlobalShortcuts } from "@shell/navigation/useGlobalShortcuts";
import { HeroBackground } from "./HeroBackground";
import { MobileMenu } from "./MobileMenu";
import { MottoLine } from "./MottoLine";

// The two dialogs load on their first opening: their code stays out of the first chunk.
const QuickNavPalette = lazy(() =>
  import("@shell/navigation/QuickNavPalette").then((m) => ({ default: m.QuickNavPalette })),
);
const ShortcutsDialog = lazy(() =>
  import("@shell/navigation/ShortcutsDialog").then((m) => ({ default: m.ShortcutsDialog })),
);

/** True from the first time `open` is, so a dialog once loaded stays mounted and animates out. */
function useOpenedOnce(open: boolean): boolean {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open;
}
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
  const paletteLoaded = useOpenedOnce(paletteOpen);
  const helpLoaded = useOpenedOnce(helpOpen);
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
      <Suspense fallback={null}>
        {paletteLoaded ? (
          <QuickNavPalette open={paletteOpen} onClose={() => setPaletteOpen(false)} />
        ) : null}
        {helpLoaded ? <ShortcutsDialog open={helpOpen} onClose={() => setHelpOpen(false)} /> : null}
      </Suspense>
      {children}
    </div>
  );
}
