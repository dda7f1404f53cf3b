// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { t } from "@shell/i18n/translate";
import { Dialog } from "./Dialog";

afterEach(cleanup);

function Owner({ refuse = false, onClose = () => {} }: { refuse?: boolean; onClose?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open
      </button>
      <Dialog
        open={open}
        title="Rename"
        onClose={() => {
          onClose();
          if (!refuse) setOpen(false);
        }}
        footer={<button type="button">Save</button>}
      >
        <input aria-label="Name" />
      </Dialog>
    </>
  );
}

function openFromButton() {
  const opener = screen.getByRole("button", { name: "open" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

describe("dialog", () => {
  it("gives focus to the first field and back to the opener when closed", async () => {
    render(<Owner />);
    const opener = openFromButton();
    expect(document.activeElement).toBe(screen.getByLabelText("Name"));
    fireEvent.click(screen.getByRole("button", { name: t("common.close") }));
    expect(screen.queryByRole("dialog")).toBeNull();
    // Radix hands focus back on the next tick.
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it("asks its owner on Escape, and a busy owner keeps it open", () => {
    const onClose = vi.fn();
    render(<Owner refuse onClose={onClose} />);
    openFromButton();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("one that must be answered has no close button and does not even ask on Escape", () => {
    const onClose = vi.fn();
    render(
      <Dialog open dismissible={false} title="Before you start" onClose={onClose}>
        <button type="button">Got it</button>
      </Dialog>,
    );
    expect(screen.queryByRole("button", { name: t("common.close") })).toBeNull();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("repeats the title as the description when none is given", () => {
    render(<Owner />);
    openFromButton();
    const dialog = screen.getByRole("dialog");
    const describedBy = dialog.getAttribute("aria-describedby") ?? "";
    expect(document.getElementById(describedBy)?.textContent).toBe("Rename");
  });
});
