import { buildGoalTree, type GoalTreeNode } from "../hierarchy";
import type { GoalView } from "../goalViews";
import type { Goal } from "../model";
import { GoalCard } from "./GoalCard";
import styles from "./GoalViews.module.css";

interface GoalTreeProps {
  shown: readonly Goal[];
  views: ReadonlyMap<string, GoalView>;
  selectedId: string | null;
  onSelect: (goalId: string) => void;
}

/** The shown goals nested under their shown parents; a goal whose parent is hidden is a root. */
export function GoalTree({ shown, views, selectedId, onSelect }: GoalTreeProps) {
  const renderNodes = (nodes: GoalTreeNode<Goal>[], depth: number) => (
    <ul className={depth === 0 ? styles.tree : styles.subtree}>
      {nodes.map((node) => {
        const view = views.get(node.goal.id);
        if (!view) return null;
        return (
          <li key={node.goal.id}>
            <GoalCard view={view} selected={node.goal.id === selectedId} onSelect={onSelect} />
            {node.children.length > 0 ? renderNodes(node.children, depth + 1) : null}
          </li>
        );
      })}
    </ul>
  );
  return renderNodes(buildGoalTree(shown), 0);
}
