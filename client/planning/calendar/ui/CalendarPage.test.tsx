// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { localDayOf } from "@data/localDay";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import type { Repositories, RepositoryKey } from "@data/repositories";
import { RepositoriesProvider } from "@data/repositoryContext";
import { instantOfWallTime } from "@data/zonedTime";
import { t } from "@shell/i18n/translate";
import { ToastProvider } from "@shell/ui/ToastProvider";
import type { CalendarRepositories } from "../calendarRepositories";
import type { GoalOption } from "../linkedGoalReads";
import type { CalendarRepository, SeriesMode } from "../calendarRepository";
import { expandEvents } from "../expansion";
import { type Calendar, type CalendarEvent, defaultCalendarId, type EventPatch } from "../model";
import { requestCalendarDay } from "../requestedDay";
import { testEvent } from "../testEvents";
import { CalendarPage } from "./CalendarPage";

afterEach(cleanup);

const zone = "Europe/Berlin";
const today = localDayOf(new Date(), zone);
const home: Calendar = {
  id: defaultCalendarId,
  name: "Личный",
  color: "#4338ca",
  source: "local",
  google_id: null,
  visible: true,
  sync_enabled: false,
  created_at: "2026-01-01T00:00:00.000Z",
};
const series = testEvent({
  title: "Планёрка",
  start_utc: instantOfWallTime(today, "09:00", zone),
  end_utc: instantOfWallTime(today, "10:00", zone),
  tz: zone,
  rrule: "FREQ=WEEKLY",
});

const lateWalk = testEvent({
  title: "Вечерняя прогулка",
  start_utc: instantOfWallTime(today, "23:00", zone),
  end_utc: instantOfWallTime(today, "23:30", zone),
  tz: zone,
});

/** The page over an in-memory calendar that records the updates it is asked for. */
function renderPage(
  events = [series],
  goals: Record<string, GoalOption> = {},
  /** Which reads fail for now: the window's ("week"), the goals' or the calendars'. */
  failing = new Set<string>(),
) {
  const updates: { title: unknown; mode: SeriesMode }[] = [];
  const fail = async (read = "week") => {
    if (failing.has(read)) throw new Error("database is locked");
  };
  const calendar = {
    calendars: async () => (await fail("calendars"), [home]),
    ensureDefaultCalendar: async () => home,
    occurrences: async (start: string, end: string) => (
      await fail(),
      expandEvents(events, { start, end })
    ),
    seriesEvents: async () => (await fail(), events.filter((e) => e.rrule !== null)),
    occurrencesWithSeries: async (
      series: CalendarEvent[] | Promise<CalendarEvent[]>,
      start: string,
      end: string,
    ) => {
      const singles = events.filter((e) => e.rrule === null);
      return expandEvents([...(await series), ...singles], { start, end });
    },
    doneSet: async () => (await fail(), new Set<string>()),
    updateOccurrence: async (_o: unknown, patch: EventPatch, mode: SeriesMode = "all") => {
      updates.push({ title: patch.title, mode });
    },
  } as unknown as CalendarRepository;
  const bundle = {
    calendar,
    goals: {
      active: async () => (await fail("goals"), []),
      byId: async (id: string) => goals[id] ?? null,
    },
  } as unknown as CalendarRepositories;
  const settings = { get: async (key: string) => (key === "user.tz" ? zone : null) };
  const repositories: Repositories = {
    get: <R,>(key: RepositoryKey<R>) => (key.name === "calendar" ? bundle : settings) as R,
  };
  const client = createAppQueryClient(createMutationStream());
  client.setDefaultOptions({ queries: { retry: false } });
  render(
    <QueryClientProvider client={client}>
      <RepositoriesProvider repositories={repositories}>
        <ToastProvider>
          <CalendarPage />
        </ToastProvider>
      </RepositoriesProvider>
    </QueryClientProvider>,
  );
  return updates;
}

it(
  "opens an occurrence from the week view with Enter and saves it as 'this event only'",
  { timeout: 20_000 },
  async () => {
    const updates = renderPage();
    const title = await screen.findByText("Планёрка", {}, { timeout: 5000 });
    const block = title.parentElement!;
    expect(block.textContent).toContain("09:00–10:00");

    fireEvent.keyDown(block, { key: "Enter" });
    const dialog = await screen.findByRole(
      "dialog",
      { name: t("calendar.editEvent") },
      { timeout: 5000 },
    );
    expect(within(dialog).getByLabelText(t("calendar.fields.repeat"))).toHaveProperty(
      "value",
      "weekly",
    );
    fireEvent.change(within(dialog).getByLabelText(t("calendar.fields.title")), {
      target: { value: "Планёрка у директора" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: t("common.save") }));
    const choice = await screen.findByRole(
      "dialog",
      { name: t("calendar.series.title") },
      { timeout: 5000 },
    );
    fireEvent.click(within(choice).getByRole("button", { name: t("calendar.series.this") }));
    await screen.findByText(t("calendar.saved"), {}, { timeout: 5000 });
    expect(updates).toEqual([{ title: "Планёрка у директора", mode: "this" }]);
  },
);

it("draws the hours out of view too, right after the ones in view", async () => {
  renderPage([series, lateWalk]);
  await screen.findByText("Планёрка", {}, { timeout: 5000 });
  // 23:00 lies below the hours the grid opens on.
  const late = await screen.findByText("Вечерняя прогулка", {}, { timeout: 5000 });
  expect(late.parentElement!.textContent).toContain("23:00–23:30");
});

it("opens on today in the person's zone, which is read after the page first draws", async () => {
  // Monday 00:30 in Berlin, still Sunday in UTC: the weeks differ.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-12-13T23:30:00Z"));
  try {
    renderPage([]);
    const day = (date: string) => document.querySelector(`[data-day="${date}"]`);
    await waitFor(() => expect(day("2026-12-14")).not.toBeNull(), { timeout: 5000 });
    expect(day("2026-12-13")).toBeNull();
  } finally {
    vi.useRealTimers();
  }
});

it("names a linked goal that is no longer offered by its title, not its id", async () => {
  const run = testEvent({
    title: "Пробежка",
    start_utc: instantOfWallTime(today, "09:00", zone),
    end_utc: instantOfWallTime(today, "10:00", zone),
    tz: zone,
    goal_id: "goal-finished",
    goal_weight: 2,
  });
  renderPage([run], { "goal-finished": { id: "goal-finished", title: "Марафон", level: "year" } });
  const title = await screen.findByText("Пробежка", {}, { timeout: 5000 });
  fireEvent.keyDown(title.parentElement!, { key: "Enter" });
  const dialog = await screen.findByRole(
    "dialog",
    { name: t("calendar.editEvent") },
    { timeout: 5000 },
  );
  const goal = within(dialog).getByLabelText(t("calendar.fields.goal")) as HTMLSelectElement;
  await waitFor(() =>
    expect(goal.selectedOptions[0]?.textContent).toBe(`${t("goals.level.year")} · Марафон`),
  );
});

it("shows a failed read of the week with its reason and reads again on Retry", async () => {
  const failing = new Set(["week"]);
  renderPage([series], {}, failing);
  const failure = await screen.findByTestId("read-failure", {}, { timeout: 5000 });
  expect(failure.textContent).toContain(t("common.readFailed", { reason: "database is locked" }));
  failing.clear();
  fireEvent.click(within(failure).getByRole("button", { name: t("common.retry") }));
  await screen.findByText("Планёрка", {}, { timeout: 5000 });
  expect(screen.queryByTestId("read-failure")).toBeNull();
});

it("shows a failed read of the event dialog's goals and saves nothing meanwhile", async () => {
  const failing = new Set(["goals"]);
  const updates = renderPage([lateWalk], {}, failing);
  const title = await screen.findByText("Вечерняя прогулка", {}, { timeout: 5000 });
  fireEvent.keyDown(title.parentElement!, { key: "Enter" });
  const dialog = await screen.findByRole(
    "dialog",
    { name: t("calendar.editEvent") },
    { timeout: 5000 },
  );
  const failure = await within(dialog).findByTestId("read-failure", {}, { timeout: 5000 });
  expect(within(dialog).getByRole("button", { name: t("common.save") })).toHaveProperty(
    "disabled",
    true,
  );
  failing.clear();
  fireEvent.click(within(failure).getByRole("button", { name: t("common.retry") }));
  await waitFor(() => expect(within(dialog).queryByTestId("read-failure")).toBeNull(), {
    timeout: 5000,
  });
  expect(within(dialog).getByRole("button", { name: t("common.save") })).toHaveProperty(
    "disabled",
    false,
  );
  expect(updates).toEqual([]);
});

it("shows the day another part of the application asks for, on opening and while open", async () => {
  const day = (date: string) => document.querySelector(`[data-day="${date}"]`);
  requestCalendarDay("2027-02-10");
  renderPage([]);
  await waitFor(() => expect(day("2027-02-10")).not.toBeNull(), { timeout: 5000 });
  act(() => requestCalendarDay("2027-06-01"));
  await waitFor(() => expect(day("2027-06-01")).not.toBeNull(), { timeout: 5000 });
  expect(day("2027-02-10")).toBeNull();
});

it("says why the calendar cannot be exported when its list could not be read", async () => {
  renderPage([series], {}, new Set(["calendars"]));
  await screen.findByText("Планёрка", {}, { timeout: 5000 });
  const exportButton = screen.getByRole("button", { name: t("calendar.ics.export") });
  await waitFor(() => expect(exportButton).toHaveProperty("disabled", false), { timeout: 5000 });
  fireEvent.click(exportButton);
  await screen.findByText(
    t("common.readFailed", { reason: "database is locked" }),
    {},
    {
      timeout: 5000,
    },
  );
});
