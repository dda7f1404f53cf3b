// Loaded into the host's page by health.mjs: the real health repository over the real bridge.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import {
  distanceByWeek,
  distanceChartRange,
  kcalChartRange,
  weightSeries,
} from "@health/chartData";
import { loadHealthDay } from "@health/dayView";
import { matchBuiltinProduct } from "@health/foodNameMatcher";
import { createHealthRepository } from "@health/healthRepository";
import { searchLocalized } from "@health/productSearch";

const repo = createHealthRepository(createDbAdapter(invoke));

async function timed<T>(work: () => Promise<T> | T): Promise<[number, T]> {
  const start = performance.now();
  const result = await work();
  return [performance.now() - start, result];
}

/** One search per keystroke of each word, as typed: Russian in the database, German in memory. */
async function search(words: string[], germanWords: string[]) {
  const russian: number[] = [];
  for (const word of words) {
    for (let n = 1; n <= word.length; n += 1) {
      const [ms, found] = await timed(() =>
        repo.searchProducts(word.slice(0, n)),
      );
      if (n === word.length && found.length === 0)
        throw new Error(`nothing for ${word}`);
      russian.push(ms);
    }
  }
  // The other languages read the whole list once (cached), then filter per keystroke.
  const [loadMs, all] = await timed(() => repo.searchProducts("", 2000));
  const german: number[] = [];
  for (const word of germanWords) {
    for (let n = 1; n <= word.length; n += 1) {
      const [ms] = await timed(() =>
        searchLocalized(all, word.slice(0, n), "de"),
      );
      german.push(ms);
    }
  }
  return { russian, german, loadMs, products: all.length };
}

async function charts(today: string) {
  const kcal = kcalChartRange(today);
  const distance = distanceChartRange(today);
  const [weightMs, points] = await timed(async () =>
    weightSeries(await repo.listWeights()),
  );
  const [kcalMs, rows] = await timed(async () => {
    const [byDay, profile, weights] = await Promise.all([
      repo.kcalByDay(kcal.from, kcal.to),
      repo.getProfile(),
      repo.listWeights(),
    ]);
    return { byDay, profile, weights };
  });
  const [distanceMs, weeks] = await timed(async () =>
    distanceByWeek(await repo.distances(distance.from, distance.to), today),
  );
  return {
    weightMs,
    kcalMs,
    distanceMs,
    sizes: [points.length, rows.byDay.length, weeks.length],
  };
}

async function day(date: string) {
  const [ms, loaded] = await timed(() => loadHealthDay(repo, date));
  return { ms, entries: loaded.food.length };
}

function matcher(phrases: string[], rounds: number) {
  const start = performance.now();
  let hits = 0;
  for (let r = 0; r < rounds; r += 1) {
    for (const phrase of phrases) if (matchBuiltinProduct(phrase)) hits += 1;
  }
  return {
    perPhraseMs: (performance.now() - start) / (rounds * phrases.length),
    hits,
  };
}

(window as unknown as { __healthBench: object }).__healthBench = {
  search,
  charts,
  day,
  matcher,
};
