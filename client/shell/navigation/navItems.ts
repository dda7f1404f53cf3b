import type { LucideIcon } from "lucide-react";
import type { MessageKey } from "@shell/i18n/catalogue";
import type { DomainModule } from "@shell/modules/domainModule";

/** A sidebar section as the shell draws it; the position also gives the Ctrl+digit shortcut. */
export interface NavItem {
  readonly id: string;
  readonly path: string;
  readonly labelKey: MessageKey;
  readonly icon: LucideIcon;
  readonly comingSoon: boolean;
}

/**
 * The navigation items of the modules, in sidebar order. A nav entry without a page, or two
 * entries at one position, is a mistake in the module list and refused at start-up.
 */
export function navItemsOf(modules: readonly DomainModule[]): NavItem[] {
  const entries: (NavItem & { order: number })[] = [];
  for (const module of modules) {
    if (!module.nav) continue;
    if (!module.page) throw new Error(`Module ${module.id} has a navigation item but no page`);
    const { order, labelKey, icon, comingSoon } = module.nav;
    const taken = entries.find((entry) => entry.order === order);
    if (taken)
      throw new Error(`Modules ${taken.id} and ${module.id} share sidebar position ${order}`);
    entries.push({ id: module.id, path: module.page.path, labelKey, icon, comingSoon, order });
  }
  return entries
    .sort((a, b) => a.order - b.order)
    .map(({ id, path, labelKey, icon, comingSoon }) => ({ id, path, labelKey, icon, comingSoon }));
}

/** Ctrl+1 … Ctrl+9 reach the first nine items; the tenth has no shortcut. */
export const SHORTCUT_ITEM_COUNT = 9;

/** True when `path` equals `prefix` or continues it with a new path segment. */
export function pathStartsWith(path: string, prefix: string): boolean {
  if (prefix === "/") return true;
  return path === prefix || path.startsWith(`${prefix}/`);
}

/** The today item lives at "/", which prefixes every path, so it is active only on "/" itself. */
export function isNavItemActive(navItem: Pick<NavItem, "path">, pathname: string): boolean {
  if (navItem.path === "/") return pathname === "/";
  return pathStartsWith(pathname, navItem.path);
}

/** Where the application opens: the first built section in sidebar order, Today once it exists. */
export function startPathOf(navItems: readonly Pick<NavItem, "path" | "comingSoon">[]): string {
  return navItems.find((item) => !item.comingSoon)?.path ?? "/";
}

/** The addresses at which the window or a browser tab opens the application. */
export function isOpeningPath(pathname: string): boolean {
  return pathname === "/" || pathname === "/index.html";
}
