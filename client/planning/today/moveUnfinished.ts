/**
 * Moves tasks one after another, so a failure stops the rest and the count stays true: what the
 * day summary reports is what was really moved.
 */
export interface MoveOutcome {
  moved: number;
  total: number;
  failed: boolean;
}

export async function moveEach<T>(
  tasks: readonly T[],
  move: (task: T) => Promise<unknown>,
): Promise<MoveOutcome> {
  let moved = 0;
  try {
    for (const task of tasks) {
      await move(task);
      moved += 1;
    }
  } catch {
    // The failed write's own error toast says why.
    return { moved, total: tasks.length, failed: true };
  }
  return { moved, total: tasks.length, failed: false };
}
