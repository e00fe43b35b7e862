import * as Y from 'yjs';
import { base64ToBytes, bytesToBase64 } from '../base64';
import { imageSourceId } from '../PageSummary';

/**
 * The page content `ydoc` (base64) with every image whose `/api/files/<id>` source has a new
 * address in `urls` (by lower-cased old id) pointed at it; the same text when nothing changes or
 * the content does not decode (the notes service then refuses it with its own message).
 */
export function replaceImageSources(ydoc: string, urls: ReadonlyMap<string, string>): string {
  if (urls.size === 0) return ydoc;
  const doc = new Y.Doc();
  try {
    Y.applyUpdate(doc, base64ToBytes(ydoc));
    const images = [...doc.getXmlFragment('default').createTreeWalker((node) => node instanceof Y.XmlElement && node.nodeName === 'image')] as Y.XmlElement[];
    let changed = false;
    doc.transact(() => {
      for (const image of images) {
        const id = imageSourceId(image.getAttribute('src'));
        const url = id === null ? undefined : urls.get(id);
        if (url === undefined) continue;
        image.setAttribute('src', url);
        changed = true;
      }
    });
    return changed ? bytesToBase64(Y.encodeStateAsUpdate(doc)) : ydoc;
  } catch {
    return ydoc;
  } finally {
    doc.destroy();
  }
}
