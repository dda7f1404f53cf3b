// A shorter life cut from the ten years: the last `years` of history with the same present.
// What is on screen today stays the same (open tasks, active goals and their parents, habits not
// archived, recurring series, the reference tables); dated records and finished things older
// than the span go, and links to what went are dropped with them (a child row) or cleared (an
// optional link), so the cut life is as consistent as the whole one.

/** Dated records: the column that dates each row. */
const RECORDS = {
  goal_values: "date",
  goal_progress_log: "date",
  goal_milestones: "created_at",
  habit_checks: "date",
  health_weight: "date",
  health_activity: "date",
  health_food: "date",
  fin_transactions: "date",
  fx_rates: "date",
  fin_budgets: "month",
  diary_entries: "date",
  journal_notes: "date",
  business_records: "month",
  journal_entries: "date",
  business_experiments: "created_at",
  event_done: "occurrence_start",
  support_messages: "created_at",
};

/** Things kept while they belong to the present, whatever their age. */
const PRESENT = {
  goals: (row) => row.status === "active" && row.deleted_at === null,
  tasks: (row) => row.status === "open" && row.deleted_at === null,
  habits: (row) => row.archived === 0 && row.deleted_at === null,
  calendar_events: (row) => row.rrule !== null || row.recurring_parent_id !== null,
  support_chats: () => false,
};
const STARTED = {
  goals: "created_at",
  tasks: "created_at",
  habits: "created_at",
  calendar_events: "start_utc",
  support_chats: "updated_at",
};

/** Child rows dropped with their parent, and optional links cleared. */
const CHILDREN = [
  ["goal_values", "goal_id", "goals"],
  ["goal_milestones", "goal_id", "goals"],
  ["goal_progress_log", "goal_id", "goals"],
  ["habit_checks", "habit_id", "habits"],
  ["event_done", "event_id", "calendar_events"],
  ["support_messages", "chat_id", "support_chats"],
];
const LINKS = [
  ["goals", "parent_id", "goals"],
  ["tasks", "goal_id", "goals"],
  ["habits", "goal_id", "goals"],
  ["calendar_events", "goal_id", "goals"],
];

/** `life` (of generateLife) cut to its last `years` years; ten or more gives it back whole. */
export function lastYears(life, years) {
  if (!(years > 0)) throw new Error(`years must be positive, not ${years}`);
  if (years >= 10) return life;
  const cutoff = `${Number(life.today.slice(0, 4)) - years}${life.today.slice(4)}`;
  const tables = { ...life.tables };
  const dayOf = (value) => (typeof value === "string" ? value.slice(0, 10) : "");
  const recent = (value) => {
    const day = dayOf(value);
    // A month "YYYY-MM" counts from its first day.
    return (day.length === 7 ? `${day}-31` : day) >= cutoff;
  };
  for (const [table, column] of Object.entries(RECORDS)) {
    if (tables[table]) tables[table] = tables[table].filter((row) => recent(row[column]));
  }
  for (const [table, present] of Object.entries(PRESENT)) {
    if (!tables[table]) continue;
    const column = STARTED[table];
    tables[table] = tables[table].filter(
      (row) => present(row) || recent(row[column] ?? row.start_date),
    );
  }
  // A kept goal keeps its parents, so the tree on screen is the same.
  const allGoals = new Map(life.tables.goals.map((goal) => [goal.id, goal]));
  const keptGoals = new Set(tables.goals.map((goal) => goal.id));
  for (const id of [...keptGoals]) {
    let parent = allGoals.get(id)?.parent_id;
    while (parent && !keptGoals.has(parent) && allGoals.has(parent)) {
      keptGoals.add(parent);
      parent = allGoals.get(parent).parent_id;
    }
  }
  tables.goals = life.tables.goals.filter((goal) => keptGoals.has(goal.id));
  const ids = (table) => new Set(tables[table].map((row) => row.id));
  for (const [table, column, parent] of CHILDREN) {
    const kept = ids(parent);
    tables[table] = tables[table].filter((row) => kept.has(row[column]));
  }
  for (const [table, column, parent] of LINKS) {
    const kept = ids(parent);
    tables[table] = tables[table].map((row) =>
      row[column] === null || kept.has(row[column]) ? row : { ...row, [column]: null },
    );
  }
  // An exception whose series went goes too.
  const events = ids("calendar_events");
  tables.calendar_events = tables.calendar_events.filter(
    (row) => row.recurring_parent_id === null || events.has(row.recurring_parent_id),
  );
  return { ...life, years, tables };
}
