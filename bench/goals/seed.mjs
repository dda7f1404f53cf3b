// Seeds a goals hierarchy straight through the host's bridge for the goals benchmarks.
const LEVELS = ["decade", "year", "quarter", "month"];
const TYPES = [
  "classic",
  "target",
  "average",
  "milestones",
  "habit",
  "boolean",
];

function id(prefix, n) {
  return `${prefix}-${String(n).padStart(8, "0")}`;
}

/**
 * `goals` goals in four levels (each goal below the top has a parent one level up), with
 * `values` values spread over the target and average goals and `milestones` milestones over
 * the milestone goals.
 */
export function goalsFixture({ goals, values, milestones }) {
  const now = "2025-01-15T09:00:00.000Z";
  const shares = [0.02, 0.08, 0.2, 0.7];
  const rows = [];
  const byLevel = LEVELS.map(() => []);
  let n = 0;
  LEVELS.forEach((level, depth) => {
    const count =
      depth === 3 ? goals - n : Math.max(1, Math.round(goals * shares[depth]));
    for (let i = 0; i < count; i += 1) {
      const goalId = id("g", n);
      const parents = depth === 0 ? [] : byLevel[depth - 1];
      const type = depth === 3 ? TYPES[i % TYPES.length] : "classic";
      rows.push({
        id: goalId,
        parent_id: parents.length ? parents[i % parents.length] : null,
        level,
        title: `Цель номер ${n}: пробежать ${n % 100} км`,
        area: "health",
        goal_type: type,
        target_value: type === "classic" ? null : 100,
        metric_unit: type === "classic" ? null : "км",
        due_date: "2025-12-31",
        status: n % 17 === 0 ? "paused" : "active",
      });
      byLevel[depth].push(goalId);
      n += 1;
    }
  });
  const valueGoals = rows.filter(
    (r) => r.goal_type === "target" || r.goal_type === "average",
  );
  const milestoneGoals = rows.filter((r) => r.goal_type === "milestones");
  const statements = rows.map((r) => ({
    sql: `INSERT INTO goals (id, parent_id, level, title, area, goal_type, target_value, metric_unit,
            due_date, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    params: [
      r.id,
      r.parent_id,
      r.level,
      r.title,
      r.area,
      r.goal_type,
      r.target_value,
      r.metric_unit,
      r.due_date,
      r.status,
      now,
      now,
    ],
  }));
  for (let i = 0; i < values; i += 1) {
    statements.push({
      sql: "INSERT INTO goal_values (id, goal_id, date, value, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
      params: [
        id("v", i),
        valueGoals[i % valueGoals.length].id,
        `2025-02-${String((i % 28) + 1).padStart(2, "0")}`,
        (i % 9) + 1,
        now,
        now,
      ],
    });
  }
  for (let i = 0; i < milestones; i += 1) {
    statements.push({
      sql: "INSERT INTO goal_milestones (id, goal_id, title, done, sort, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      params: [
        id("m", i),
        milestoneGoals[i % milestoneGoals.length].id,
        `Шаг ${i}`,
        i % 3 === 0 ? 1 : 0,
        i,
        now,
        now,
      ],
    });
  }
  return statements;
}

export async function seed(bridge, statements, chunk = 2000) {
  for (let i = 0; i < statements.length; i += chunk) {
    await bridge("db_batch", { statements: statements.slice(i, i + chunk) });
  }
}
