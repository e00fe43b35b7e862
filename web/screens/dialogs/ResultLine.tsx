/** What a dialog's own step ended with: a plain status, or a failure announced as an alert. */
export type Result = { text: string; alert: boolean } | null;

/** The line that shows a {@link Result}; nothing when there is none. */
export function ResultLine({ result }: { result: Result }) {
  if (!result) return null;
  return result.alert ? (
    <p className="dialog-alert" role="alert">
      {result.text}
    </p>
  ) : (
    <p className="dialog-status" role="status">
      {result.text}
    </p>
  );
}
