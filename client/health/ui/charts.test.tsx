// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { t } from "@shell/i18n/translate";
import { distanceByWeek, weightSeries } from "../chartData";
import { ChartCard } from "./ChartCard";
import { DistanceChart, KcalChart, WeightChart } from "./charts";

afterEach(cleanup);

const titles = (svg: HTMLElement) =>
  [...svg.querySelectorAll("title")].map((title) => title.textContent ?? "");

describe("health charts in the DOM", () => {
  it("draws weighings and their average with a title on every mark", () => {
    const points = weightSeries([
      { date: "2026-03-01", kg: 80 },
      { date: "2026-03-03", kg: 79 },
    ]);
    render(<WeightChart points={points} from="2026-02-01" to="2026-03-10" />);
    const svg = screen.getByRole("img", { name: t("health.charts.weight") });
    expect(svg.getAttribute("height")).toBe("260");
    expect(titles(svg)).toHaveLength(2);
    expect(titles(svg)[1]).toContain("79,5");
  });

  it("draws eaten and burned bars and the dashed target line", () => {
    render(
      <KcalChart
        rows={[
          { date: "2026-03-09", eaten: 1800, burned: 300 },
          { date: "2026-03-10", eaten: 2100, burned: 0 },
        ]}
        target={2136}
      />,
    );
    const svg = screen.getByRole("img", { name: t("health.charts.kcal") });
    expect(titles(svg)).toHaveLength(5);
    expect(svg.querySelector("[stroke-dasharray]")).not.toBeNull();
    expect(svg.textContent).toContain(`${t("health.charts.norm")} 2\u00a0136`);
  });

  it("stacks distance per week and type, and switches to a table", () => {
    const weeks = distanceByWeek(
      [{ date: "2026-12-08", type: "run", distance_m: 5000 }],
      "2026-12-13",
    );
    render(
      <ChartCard
        title="Distance"
        chart={() => <DistanceChart weeks={weeks} />}
        table={() => <table aria-label="rows" />}
      />,
    );
    const svg = screen.getByRole("img", { name: t("health.charts.distance") });
    expect(titles(svg)).toEqual([expect.stringContaining("5") as string]);
    fireEvent.click(screen.getByRole("radio", { name: t("health.charts.table") }));
    expect(screen.getByRole("table", { name: "rows" })).toBeTruthy();
    expect(screen.queryByRole("img")).toBeNull();
  });
});
