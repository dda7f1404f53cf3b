// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import { domainMutation, useDomainMutation } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { ConfirmDialog } from "./ConfirmDialog";
import { FormDialog } from "./FormDialog";
import { OptionSelect } from "./OptionSelect";
import { SegmentedControl } from "./SegmentedControl";
import { TextField } from "./TextField";
import { useToast } from "./toastContext";
import { ToastProvider } from "./ToastProvider";

afterEach(cleanup);

function withCache(children: ReactNode) {
  const client = createAppQueryClient(createMutationStream());
  return {
    client,
    view: render(
      <QueryClientProvider client={client}>
        <ToastProvider>{children}</ToastProvider>
      </QueryClientProvider>,
    ),
  };
}

const failing = async (): Promise<string> => {
  throw new Error("ошибка SQLite: disk I/O error");
};

describe("the default error toast", () => {
  function Failing({ errorToast }: { errorToast?: false | ((failure: unknown) => string) }) {
    const save = useDomainMutation(
      "goals",
      failing,
      errorToast === undefined ? {} : { errorToast },
    );
    return (
      <button type="button" onClick={() => save.mutate()}>
        save
      </button>
    );
  }

  it.each([
    ["shows the failure's text", undefined, "ошибка SQLite: disk I/O error"],
    ["words it when asked", () => "Нельзя перенести", "Нельзя перенести"],
  ])("%s", async (_name, errorToast, text) => {
    withCache(<Failing errorToast={errorToast} />);
    fireEvent.click(screen.getByRole("button", { name: "save" }));
    expect((await screen.findByRole("alert")).textContent).toContain(text);
  });

  it("stays silent for a mutation that opted out, and for a success", async () => {
    const useGoalsMutation = domainMutation("goals");
    function Both() {
      const quiet = useDomainMutation("goals", failing, { errorToast: false });
      const fine = useGoalsMutation(async () => "ok");
      return (
        <button
          type="button"
          onClick={() => {
            quiet.mutate();
            fine.mutate();
          }}
        >
          both
        </button>
      );
    }
    const { client } = withCache(<Both />);
    fireEvent.click(screen.getByRole("button", { name: "both" }));
    await waitFor(() =>
      expect(
        client
          .getMutationCache()
          .getAll()
          .map((m) => m.state.status),
      ).toEqual(["error", "success"]),
    );
    expect(screen.queryByRole("alert")).toBeNull();
    expect(client.getMutationCache().getAll()[1]!.meta).toEqual({ domain: "goals" });
  });
});

describe("toasts", () => {
  function Announcer({ onUndo }: { onUndo: () => void }) {
    const toast = useToast();
    return (
      <>
        <button
          type="button"
          onClick={() => toast.success("Цель выполнена", { label: "Undo", onAction: onUndo })}
        >
          done
        </button>
        <button type="button" onClick={() => toast.info("Сохранено")}>
          saved
        </button>
      </>
    );
  }

  it("shows one at a time and runs the offered action once, closing the toast", () => {
    const onUndo = vi.fn();
    render(
      <ToastProvider>
        <Announcer onUndo={onUndo} />
      </ToastProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "saved" }));
    fireEvent.click(screen.getByRole("button", { name: "done" }));
    expect(screen.getAllByRole("status").map((toast) => toast.textContent)).toEqual([
      expect.stringContaining("Цель выполнена"),
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(onUndo).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("goes away by itself", () => {
    vi.useFakeTimers();
    try {
      render(
        <ToastProvider>
          <Announcer onUndo={() => undefined} />
        </ToastProvider>,
      );
      fireEvent.click(screen.getByRole("button", { name: "saved" }));
      act(() => vi.advanceTimersByTime(2600));
      expect(screen.queryByRole("status")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("choosers", () => {
  it("a segmented control is a radio group the arrow keys move through", async () => {
    function Views() {
      const [view, setView] = useState<"columns" | "tree" | "list">("columns");
      return (
        <SegmentedControl
          label="View"
          value={view}
          onChange={setView}
          segments={[
            { value: "columns", label: "Columns" },
            { value: "tree", label: "Tree" },
            { value: "list", label: "List" },
          ]}
        />
      );
    }
    render(<Views />);
    expect(screen.getByRole("radiogroup", { name: "View" })).toBeTruthy();
    const columns = screen.getByRole("radio", { name: "Columns" });
    expect(columns.getAttribute("aria-checked")).toBe("true");
    columns.focus();
    fireEvent.keyDown(columns, { key: "ArrowRight" });
    const tree = screen.getByRole("radio", { name: "Tree" });
    // Focus moves on the next task; an arrow key chooses what it moves to.
    await waitFor(() => expect(document.activeElement).toBe(tree));
    expect(tree.getAttribute("aria-checked")).toBe("true");
    fireEvent.keyUp(tree, { key: "ArrowRight" });
    fireEvent.click(screen.getByRole("radio", { name: "List" }));
    expect(screen.getByRole("radio", { name: "List" }).getAttribute("aria-checked")).toBe("true");
  });

  it("an option select offers exactly its values with their labels and hands back the value", () => {
    const onChange = vi.fn();
    render(
      <OptionSelect
        aria-label="Level"
        value="month"
        options={["year", "month"] as const}
        labelOf={(level) => (level === "year" ? "Год" : "Месяц")}
        onChange={onChange}
      />,
    );
    const select = screen.getByRole<HTMLSelectElement>("combobox", { name: "Level" });
    expect([...select.options].map((o) => [o.value, o.text])).toEqual([
      ["year", "Год"],
      ["month", "Месяц"],
    ]);
    fireEvent.change(select, { target: { value: "year" } });
    expect(onChange).toHaveBeenCalledWith("year");
  });
});

describe("text field", () => {
  it("labels its input, shows an error in place of the hint and hands on the typed text", () => {
    const typed = vi.fn();
    const { rerender } = render(
      <TextField label="Weight" hint="kg" value="" onValueChange={typed} inputMode="decimal" />,
    );
    const input = screen.getByLabelText("Weight");
    expect(input.getAttribute("inputmode")).toBe("decimal");
    expect(screen.getByText("kg").id).toBe(input.getAttribute("aria-describedby"));
    fireEvent.change(input, { target: { value: "79,5" } });
    expect(typed).toHaveBeenCalledWith("79,5");
    rerender(
      <TextField label="Weight" hint="kg" error="Not a number" value="x" onValueChange={typed} />,
    );
    expect(screen.getByLabelText("Weight").getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByRole("alert").textContent).toBe("Not a number");
    expect(screen.queryByText("kg")).toBeNull();
  });
});

describe("dialogs", () => {
  it("a confirm dialog offers Cancel and the action, and cannot be closed while busy", () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    const { rerender } = render(
      <ConfirmDialog
        title="Delete?"
        confirmLabel="Delete"
        danger
        onConfirm={onConfirm}
        onClose={onClose}
      />,
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: t("common.cancel") }));
    expect([onConfirm.mock.calls.length, onClose.mock.calls.length]).toEqual([1, 1]);
    rerender(
      <ConfirmDialog
        title="Delete?"
        confirmLabel="Delete"
        busy
        onConfirm={onConfirm}
        onClose={onClose}
      />,
    );
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a form dialog submits from Enter in a field and from its button, not while disabled", () => {
    const onSubmit = vi.fn();
    const { rerender } = render(
      <FormDialog title="New" submitLabel="Create" onSubmit={onSubmit} onClose={() => undefined}>
        <input aria-label="Title" />
      </FormDialog>,
    );
    fireEvent.submit(screen.getByLabelText("Title").closest("form")!);
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(onSubmit).toHaveBeenCalledTimes(2);
    rerender(
      <FormDialog
        title="New"
        submitLabel="Create"
        submitDisabled
        onSubmit={onSubmit}
        onClose={() => undefined}
      >
        <input aria-label="Title" />
      </FormDialog>,
    );
    fireEvent.submit(screen.getByLabelText("Title").closest("form")!);
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Create" }).disabled).toBe(true);
    expect(onSubmit).toHaveBeenCalledTimes(2);
  });
});
