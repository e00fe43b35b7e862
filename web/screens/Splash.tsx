/** Shown while the application starts. */
export function Splash() {
  return (
    <div className="splash" role="status">
      Velinto açılıyor…
    </div>
  );
}
