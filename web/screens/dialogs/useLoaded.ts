import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from './failureText';

/** Where a dialog's own request stands. */
export type Loaded<T> = { state: 'loading' } | { state: 'done'; value: T } | { state: 'failed'; text: string };

/**
 * Runs `load` once when the dialog opens and again on `reload()`; answers that come after the
 * dialog closed, or after a newer load started, are dropped.
 */
export function useLoaded<T>(load: () => Promise<T>): [Loaded<T>, () => Promise<void>] {
  const [loaded, setLoaded] = useState<Loaded<T>>({ state: 'loading' });
  const latest = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  const reload = useCallback(async () => {
    const seq = ++latest.current;
    try {
      const value = await loadRef.current();
      if (seq === latest.current) setLoaded({ state: 'done', value });
    } catch (error) {
      if (seq === latest.current) setLoaded({ state: 'failed', text: failureText(error) });
    }
  }, []);

  useEffect(() => {
    void reload();
    // A closed dialog takes no more answers.
    return () => {
      latest.current = -1;
    };
  }, [reload]);

  return [loaded, reload];
}
