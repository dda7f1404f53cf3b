import { describe, expect, it } from "vitest";
import { linkedSourceLabel, linkedSourceOptions } from "./linkedSourceLabel";

describe("business sources in the goal form", () => {
  const businesses = [{ id: "b1", title: "Кофейня" }];

  it("offers revenue and profit of every business and keeps a stored key it would not offer", () => {
    const options = linkedSourceOptions("business_profit:gone", businesses);
    expect(options.slice(-3)).toEqual([
      "business_revenue:b1",
      "business_profit:b1",
      "business_profit:gone",
    ]);
  });

  it("names a business by its title, and by its id once it is gone", () => {
    expect(linkedSourceLabel("business_profit:b1", businesses)).toContain("«Кофейня»");
    expect(linkedSourceLabel("business_revenue:gone", businesses)).toContain("gone");
  });
});
