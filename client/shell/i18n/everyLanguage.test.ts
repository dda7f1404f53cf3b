import { describe, expect, it } from "vitest";
import { anyTextMatches } from "@shell/navigation/palette";
import { loadEveryCatalogue, textsOf } from "./everyLanguage";

describe("words in every interface language", () => {
  it("finds a section by its name in a language other than the active one", async () => {
    const catalogues = await loadEveryCatalogue();
    const names = textsOf(catalogues, "nav.finance");
    expect(names).toEqual(["Финансы", "Finance", "Finanse", "Finanzen"]);
    expect(anyTextMatches(names, "finanz")).toBe(true);
    expect(anyTextMatches(names, "")).toBe(false);
  });
});
