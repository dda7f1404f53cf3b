// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { t } from "@shell/i18n/translate";
import type { Task } from "../model";
import { TaskRow } from "./TaskRow";

afterEach(cleanup);

const task = (id: string, title: string): Task =>
  ({
    id,
    title,
    status: "open",
    priority: 0,
    due_date: null,
    due_time: null,
    area: null,
    goal_id: null,
    note: null,
    done_at: null,
  }) as unknown as Task;

describe("a task row from the keyboard", () => {
  it("has one Tab stop, moves with the arrows and completes with Space", () => {
    const onToggle = vi.fn();
    const onOpen = vi.fn();
    render(
      <main>
        <ul>
          {[task("a", "Первая"), task("b", "Вторая")].map((row) => (
            <TaskRow
              key={row.id}
              task={row}
              today="2026-03-10"
              onToggle={onToggle}
              onOpen={onOpen}
            />
          ))}
        </ul>
      </main>,
    );
    const [box] = screen.getAllByRole("checkbox");
    expect(box).toHaveProperty("tabIndex", -1);
    const first = screen.getByRole("button", { name: "Первая" });
    const second = screen.getByRole("button", { name: "Вторая" });
    first.focus();
    fireEvent.keyDown(first, { key: "ArrowDown" });
    expect(document.activeElement).toBe(second);
    fireEvent.keyDown(second, { key: "ArrowDown" });
    expect(document.activeElement).toBe(second);
    fireEvent.keyDown(second, { key: "ArrowUp" });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: " " });
    expect(onToggle).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }), true);
    expect(onOpen).not.toHaveBeenCalled();
    expect(screen.getAllByRole("checkbox")[0]?.getAttribute("aria-label")).toBe(
      `${t("tasks.complete")}: Первая`,
    );
  });
});
