export function PlaceholderPage() {
  return <main>Dovrik</main>;
}
