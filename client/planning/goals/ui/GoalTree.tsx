import { clsx } from "clsx";
import { ChevronRight } from "lucide-react";
import { useMemo, useRef, useState, type KeyboardEvent } from "react";
import { roundHalfUp } from "@data/numbers";
import { t } from "@shell/i18n/translate";
import { buildGoalTree, type GoalTreeNode } from "../hierarchy";
import type { GoalView } from "../goalViews";
import type { Goal } from "../model";
import { focusAfterCollapse, treeMove, visibleRows } from "../treeNavigation";
import { levelLabel, statusLabel } from "./goalLabels";
import styles from "./GoalViews.module.css";

interface GoalTreeProps {
  shown: readonly Goal[];
  views: ReadonlyMap<string, GoalView>;
  selectedId: string | null;
  onSelect: (goalId: string) => void;
}

/**
 * The shown goals nested under their shown parents (a goal whose parent is hidden is a root), as
 * compact rows of a keyboard tree: one tab stop, arrows move, collapse and expand, Enter opens.
 */
export function GoalTree({ shown, views, selectedId, onSelect }: GoalTreeProps) {
  const tree = useMemo(() => buildGoalTree(shown), [shown]);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const items = useRef(new Map<string, HTMLLIElement>());
  const rows = useMemo(() => visibleRows(tree, collapsed), [tree, collapsed]);
  // The tab stop: the focused row while it is visible, else the open goal, else the first row.
  const tabStop =
    [focusedId, selectedId].find((id) => id !== null && rows.some((row) => row.id === id)) ??
    rows[0]?.id;

  const moveFocus = (id: string) => {
    setFocusedId(id);
    items.current.get(id)?.focus();
  };
  const toggle = (id: string) => {
    const next = new Set(collapsed);
    if (next.has(id)) next.delete(id);
    else {
      next.add(id);
      if (tabStop) {
        const target = focusAfterCollapse(rows, id, tabStop);
        if (target !== tabStop) moveFocus(target);
      }
    }
    setCollapsed(next);
  };

  const onKeyDown = (event: KeyboardEvent, id: string) => {
    if (event.target !== event.currentTarget) return;
    const move = treeMove(rows, collapsed, id, event.key);
    if (!move) return;
    event.preventDefault();
    if (move.kind === "focus") moveFocus(move.id);
    else if (move.kind === "open") onSelect(move.id);
    else toggle(move.id);
  };

  const renderNodes = (nodes: GoalTreeNode<Goal>[], level: number) =>
    nodes.map((node) => {
      const view = views.get(node.goal.id);
      if (!view) return null;
      const { goal, progress } = view;
      const open = !collapsed.has(goal.id);
      const hasChildren = node.children.length > 0;
      const rowId = `goal-tree-row-${goal.id}`;
      return (
        <li
          key={goal.id}
          role="treeitem"
          aria-level={level}
          aria-expanded={hasChildren ? open : undefined}
          aria-selected={goal.id === selectedId}
          aria-labelledby={rowId}
          tabIndex={goal.id === tabStop ? 0 : -1}
          ref={(element) => {
            if (element) items.current.set(goal.id, element);
            else items.current.delete(goal.id);
          }}
          className={styles.treeItem}
          onKeyDown={(event) => onKeyDown(event, goal.id)}
          onFocus={(event) => {
            if (event.target === event.currentTarget) setFocusedId(goal.id);
          }}
        >
          <div
            id={rowId}
            data-goal-id={goal.id}
            className={clsx(
              styles.treeRow,
              goal.id === selectedId && styles.treeRowSelected,
              goal.status !== "active" && styles.treeRowDimmed,
            )}
            style={{ paddingInlineStart: `${(level - 1) * 1.25 + 0.25}rem` }}
            onClick={() => {
              moveFocus(goal.id);
              onSelect(goal.id);
            }}
          >
            {hasChildren ? (
              <span
                aria-hidden="true"
                title={t(open ? "goals.tree.collapse" : "goals.tree.expand")}
                className={clsx(styles.treeToggle, open && styles.treeToggleOpen)}
                onClick={(event) => {
                  event.stopPropagation();
                  toggle(goal.id);
                }}
              >
                <ChevronRight />
              </span>
            ) : (
              <span aria-hidden="true" className={styles.treeToggle} />
            )}
            <span className={clsx(styles.treeTitle, goal.status === "done" && styles.treeDone)}>
              {goal.title}
            </span>
            <span className={styles.treeMeta}>{levelLabel(goal.level)}</span>
            <span className={styles.treePercent}>{roundHalfUp(progress)}%</span>
            <span className={styles.treeMeta}>{statusLabel(goal.status)}</span>
          </div>
          {hasChildren && open ? (
            <ul role="group" className={styles.subtree}>
              {renderNodes(node.children, level + 1)}
            </ul>
          ) : null}
        </li>
      );
    });

  return (
    <ul role="tree" aria-label={t("goals.tree.label")} className={styles.tree}>
      {renderNodes(tree, 1)}
    </ul>
  );
}
