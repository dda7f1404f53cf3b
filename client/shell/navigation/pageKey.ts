import { type NavItem, pathStartsWith } from "./navItems";

/** Journal kinds that have a picture and a motto of their own. */
export const JOURNAL_PAGE_KEYS = ["relationships", "friends", "travel"] as const;

/** A section's id, a journal kind with a picture of its own, "journal" or "today". */
export type PageKey = string;

const JOURNAL_PREFIX = "/journal/";

/** Looks up the kind of a journal by id; undefined when no such journal is known. */
export type JournalKindLookup = (journalId: string) => string | undefined;

function isJournalPageKey(kind: string | undefined): boolean {
  return (JOURNAL_PAGE_KEYS as readonly string[]).includes(kind ?? "");
}

/**
 * The key that picks a page's background photo and motto line. Custom journals and ids that
 * match no journal share the generic "journal" picture.
 */
export function pageKeyOf(
  pathname: string,
  navItems: readonly Pick<NavItem, "id" | "path">[],
  journalKindOf: JournalKindLookup,
): PageKey {
  if (pathname.startsWith(JOURNAL_PREFIX) && pathname.length > JOURNAL_PREFIX.length) {
    const journalId = decodeURIComponent(pathname.slice(JOURNAL_PREFIX.length).split("/")[0] ?? "");
    const kind = journalKindOf(journalId);
    return kind !== undefined && isJournalPageKey(kind) ? kind : "journal";
  }
  const section = navItems.find(
    (item) => item.id !== "today" && pathStartsWith(pathname, item.path),
  );
  return section ? section.id : "today";
}

export function backgroundPhotoUrl(pageKey: PageKey): string {
  return `/bg/${pageKey}.webp`;
}

export const GATE_PHOTO_URL = "/bg/login.webp";
