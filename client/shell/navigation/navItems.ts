/** The sidebar's sections, in order; the position also gives the Ctrl+digit shortcut. */
export const NAV_ITEM_IDS = [
  "today",
  "goals",
  "tasks",
  "habits",
  "health",
  "finance",
  "calendar",
  "business",
  "support",
  "account",
] as const;

export type NavItemId = (typeof NAV_ITEM_IDS)[number];

export type NavPath =
  | "/"
  | "/goals"
  | "/tasks"
  | "/habits"
  | "/health"
  | "/finance"
  | "/calendar"
  | "/business"
  | "/support"
  | "/account";

export interface NavItem {
  readonly id: NavItemId;
  readonly path: NavPath;
  readonly labelKey: `nav.${NavItemId}`;
  /** Until a section's page is built, its route shows the coming-soon placeholder. */
  readonly comingSoon: boolean;
}

function item(id: NavItemId, path: NavPath, comingSoon: boolean): NavItem {
  return { id, path, labelKey: `nav.${id}`, comingSoon };
}

export const NAV_ITEMS: readonly NavItem[] = [
  item("today", "/", true),
  item("goals", "/goals", false),
  item("tasks", "/tasks", true),
  item("habits", "/habits", true),
  item("health", "/health", true),
  item("finance", "/finance", true),
  item("calendar", "/calendar", true),
  item("business", "/business", true),
  item("support", "/support", true),
  item("account", "/account", false),
];

export function navItemById(id: NavItemId): NavItem {
  const found = NAV_ITEMS.find((candidate) => candidate.id === id);
  if (!found) throw new Error(`Unknown navigation item ${id}`);
  return found;
}

/** Ctrl+1 … Ctrl+9 reach the first nine items; the tenth has no shortcut. */
export const SHORTCUT_ITEM_COUNT = 9;

/** True when `path` equals `prefix` or continues it with a new path segment. */
export function pathStartsWith(path: string, prefix: string): boolean {
  if (prefix === "/") return true;
  return path === prefix || path.startsWith(`${prefix}/`);
}

/** The today item lives at "/", which prefixes every path, so it is active only on "/" itself. */
export function isNavItemActive(navItem: NavItem, pathname: string): boolean {
  if (navItem.path === "/") return pathname === "/";
  return pathStartsWith(pathname, navItem.path);
}
