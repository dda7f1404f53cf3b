import { useLayoutEffect, useRef, useState } from "react";

// Where the box cannot be measured (no ResizeObserver, as in tests) the chart draws at this width.
const fallbackWidth = 640;
const minimumWidth = 280;

/** The width of the box a chart is drawn into, following it as the card resizes. */
export function useChartWidth() {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(fallbackWidth);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const measured = Math.floor(element.getBoundingClientRect().width);
      if (measured > 0) setWidth(Math.max(minimumWidth, measured));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}
