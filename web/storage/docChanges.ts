import type * as Y from 'yjs';

/** Whether a finished transaction changed its document: when it did, Yjs sends an update for it. */
function changedDocument(transaction: Y.Transaction): boolean {
  if (transaction.deleteSet.clients.size > 0) return true;
  for (const [client, clock] of transaction.afterState) if (transaction.beforeState.get(client) !== clock) return true;
  return false;
}

/**
 * Calls `listener` with the transaction's origin after every change of `doc`, when Yjs would
 * send its "update" event. Listening for that event instead makes Yjs encode every change for
 * it, which costs as much again as applying a large file. Answers how to stop listening.
 */
export function onDocChange(doc: Y.Doc, listener: (origin: unknown) => void): () => void {
  const handler = (transaction: Y.Transaction) => {
    if (changedDocument(transaction)) listener(transaction.origin);
  };
  doc.on('afterTransactionCleanup', handler);
  return () => doc.off('afterTransactionCleanup', handler);
}
