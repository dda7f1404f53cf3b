// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { monthStarts, yearGrid } from "../yearGrid";
import { RecentDays } from "./RecentDays";
import { YearGrid } from "./YearGrid";

afterEach(cleanup);

const daily = { kind: "daily" } as never;

describe("ticking a past day", () => {
  it("a click on a grid cell ticks that day, never today, and future cells do nothing", () => {
    const onToggleDay = vi.fn();
    const { container } = render(
      <YearGrid
        schedule={daily}
        ticked={new Set(["2026-03-08"])}
        today="2026-03-10"
        onToggleDay={onToggleDay}
      />,
    );
    const cell = (date: string) => container.querySelector(`[data-date="${date}"]`)!;
    fireEvent.click(cell("2026-03-09"));
    fireEvent.click(cell("2026-03-08"));
    fireEvent.click(cell("2026-03-12"));
    expect(onToggleDay.mock.calls).toEqual([
      ["2026-03-09", true],
      ["2026-03-08", false],
    ]);
  });

  it("the days beside today tick their own date", () => {
    const onCheckDay = vi.fn();
    render(
      <RecentDays ticked={new Set()} today="2026-03-10" title="Зарядка" onCheckDay={onCheckDay} />,
    );
    const buttons = screen.getAllByRole("button");
    expect(buttons).toHaveLength(6);
    fireEvent.click(buttons[buttons.length - 1]!);
    expect(onCheckDay).toHaveBeenCalledWith("2026-03-09", true);
  });

  it("labels the columns where a month begins", () => {
    const starts = monthStarts(yearGrid(daily, new Set(), "2026-03-10"));
    expect(starts).toHaveLength(12);
    expect(starts[starts.length - 1]).toEqual({ column: 51, month: 3 });
  });
});
