import type { GoalTreeNode } from "./hierarchy";

/**
 * Keyboard moves of the goal tree (the WAI-ARIA tree pattern) as plain functions over the rows
 * currently visible. Invariant: a row is visible when none of its tree ancestors is collapsed,
 * and rows keep the tree's depth-first order.
 */
export interface TreeRow {
  id: string;
  /** 1 for a root, as `aria-level` counts. */
  level: number;
  parentId: string | null;
  hasChildren: boolean;
}

export function visibleRows<T extends { id: string }>(
  tree: readonly GoalTreeNode<T>[],
  collapsed: ReadonlySet<string>,
): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (nodes: readonly GoalTreeNode<T>[], level: number, parentId: string | null) => {
    for (const node of nodes) {
      const id = node.goal.id;
      rows.push({ id, level, parentId, hasChildren: node.children.length > 0 });
      if (!collapsed.has(id)) walk(node.children, level + 1, id);
    }
  };
  walk(tree, 1, null);
  return rows;
}

export type TreeMove =
  | { kind: "focus"; id: string }
  | { kind: "expand"; id: string }
  | { kind: "collapse"; id: string }
  | { kind: "open"; id: string }
  | null;

/** What `key` does with the focus on row `focusedId`; null when the key is not the tree's. */
export function treeMove(
  rows: readonly TreeRow[],
  collapsed: ReadonlySet<string>,
  focusedId: string,
  key: string,
): TreeMove {
  const index = rows.findIndex((row) => row.id === focusedId);
  const row = rows[index];
  if (!row) return null;
  const focus = (target: TreeRow | undefined): TreeMove =>
    target ? { kind: "focus", id: target.id } : null;
  switch (key) {
    case "ArrowDown":
      return focus(rows[index + 1]);
    case "ArrowUp":
      return focus(rows[index - 1]);
    case "Home":
      return focus(rows[0]);
    case "End":
      return focus(rows[rows.length - 1]);
    case "ArrowRight":
      if (!row.hasChildren) return null;
      return collapsed.has(row.id) ? { kind: "expand", id: row.id } : focus(rows[index + 1]);
    case "ArrowLeft":
      if (row.hasChildren && !collapsed.has(row.id)) return { kind: "collapse", id: row.id };
      return row.parentId === null ? null : { kind: "focus", id: row.parentId };
    case "Enter":
    case " ":
      return { kind: "open", id: row.id };
    default:
      return null;
  }
}

/** Collapsing a row that holds the focus somewhere below it moves the focus onto that row. */
export function focusAfterCollapse(
  rows: readonly TreeRow[],
  collapsedId: string,
  focusedId: string,
): string {
  const parentOf = new Map(rows.map((row) => [row.id, row.parentId]));
  for (let cursor = parentOf.get(focusedId) ?? null; cursor !== null;) {
    if (cursor === collapsedId) return collapsedId;
    cursor = parentOf.get(cursor) ?? null;
  }
  return focusedId;
}
