import type { QueryClient } from "@tanstack/react-query";
import type { RouteComponent } from "@tanstack/react-router";
import type { LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import type { QueryDomain } from "@data/queryKeys";
import type { Repositories, RepositoryFactory } from "@data/repositories";
import type { MessageKey } from "@shell/i18n/catalogue";
import type { SidebarJournals } from "@shell/navigation/sidebarJournals";

/**
 * The contract between a domain and the shell. Each domain exports one `DomainModule`; the list
 * in client/app/modules.ts is the only place that names them, and the router, the sidebar, the
 * palette, the shortcuts, the settings tab, the layout's dialogs, the repositories and the
 * staleness rules of the query cache are all built from that list.
 */
export interface DomainModule {
  /** Unique; also the page key of the background photo and the motto ("hero." + id). */
  readonly id: string;
  /** The first element of every cached read of the domain and the domain of its mutations. */
  readonly queryDomain: QueryDomain;
  /** Domains whose successful changes make this domain's cached reads stale as well. */
  readonly readsFrom?: readonly QueryDomain[];
  /** Builds the domain's long-lived repositories on the one adapter. */
  readonly repositories?: RepositoryFactory<unknown>;
  readonly page?: DomainPage;
  /** The sidebar entry; a module with one must have a page. */
  readonly nav?: DomainNavItem;
  /** Cards the domain adds to the settings tab of the account page. */
  readonly settingsCards?: readonly SettingsCard[];
  /** Dialogs that live as long as the application layout (the shell hosts them). */
  readonly layoutDialogs?: readonly ComponentType[];
  /** The journals the sidebar lists under its journals heading (one module supplies them). */
  readonly useSidebarJournals?: () => SidebarJournals;
  /**
   * The domain's records that the quick-navigation palette finds for the typed query (goals by
   * title …). A hook: called on every render of the palette, with "" while it is closed or
   * empty, when it should return nothing and read nothing.
   */
  readonly usePaletteEntries?: (query: string) => readonly PaletteEntry[];
}

/** One record in the quick-navigation palette; Enter or a click runs its action. */
export interface PaletteEntry {
  /** Unique in the palette: the module's id and the record's id. */
  readonly key: string;
  readonly label: string;
  /** What kind of record it is ("Goal"), shown after the label. */
  readonly kind: string;
  readonly icon: LucideIcon;
  /** The obvious action on the record, for example opening it on its page. */
  readonly run: () => void;
}

export interface DomainPage {
  /** The page's address: "/goals", "/journal/$journalId". */
  readonly path: string;
  /** The page in a chunk of its own (`lazyRouteComponent`); without one, the coming-soon page. */
  readonly component?: RouteComponent;
  /** Reads the search parameters the page understands and drops the others. */
  readonly validateSearch?: (raw: Record<string, unknown>) => object;
  /**
   * Starts the page's first reads as soon as navigation to it begins, or a link to it is hovered
   * or focused, so that they overlap the loading of its chunk and its first render. Fills the
   * query cache under the keys the page reads; the navigation never waits for it, and a failure
   * is left for the page's own reads to show.
   */
  readonly prefetch?: (context: PagePrefetchContext) => Promise<unknown>;
}

/** What a page's prefetch reads with: the cache its screens read from, and the repositories. */
export interface PagePrefetchContext {
  readonly queryClient: QueryClient;
  readonly repositories: Repositories;
}

export interface DomainNavItem {
  /** Position in the sidebar from 1; the first nine are also reached with Ctrl+position. */
  readonly order: number;
  readonly labelKey: MessageKey;
  readonly icon: LucideIcon;
  /** The route shows the coming-soon page while this is set, whatever page the module has. */
  readonly comingSoon: boolean;
}

export interface SettingsCard {
  /** Position on the settings tab among the cards of all modules. */
  readonly order: number;
  /** Lazy (`React.lazy`), so the cards load with the account page and not before. */
  readonly Card: ComponentType;
}
